#include "DelayProxy.h"
#include "RaisedNumber.h"
#include "SilentPeers.h"
#include "TestEngine.h"

#include "dao/Dao.h"
#include "dao/ServerAddress.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUrl>

#include <functional>
#include <tuple>

using namespace dao;

namespace {

// The test server's address with another port, user information or database.
QString serverAt(quint16 port, const QString &userInfo, const QString &database)
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(userInfo).arg(port).arg(database);
}

quint16 serverPort() { return quint16(QUrl(testengine::serverAddress()).port()); }

QString everythingTold()
{
    QString told;
    for (const ErrorEntry &entry : DBEngine::instance().Errors())
        told += entry.description + u'\n';
    return told;
}

// How long a silent server is waited for, for as long as the guard lives.
class Patience {
public:
    explicit Patience(int seconds) { qputenv("VARNHOLT_PG_TIMEOUT", QByteArray::number(seconds)); }
    ~Patience() { qunsetenv("VARNHOLT_PG_TIMEOUT"); }
    Patience(const Patience &) = delete;
    Patience &operator=(const Patience &) = delete;
};

} // namespace

class TestServer : public QObject {
    Q_OBJECT

private:
    testengine::Databases m_databases;

private Q_SLOTS:
    void initTestCase() { VARNHOLT_REQUIRE_TEST_ENGINE(); }

    void addressesAreShownWithoutPassword()
    {
        const QList<std::pair<QString, QString>> cases{
            {"postgresql://varnholt:geheim@db.firma.de:5433/schaden?sslmode=require",
             "postgresql://varnholt@db.firma.de:5433/schaden?sslmode=require"},
            {"postgresql://varnholt:ge%40h%3Aeim@db/schaden", "postgresql://varnholt@db/schaden"},
            {"postgres://db/schaden?password=geheim&application_name=varnholt",
             "postgres://db/schaden?application_name=varnholt"},
            {"postgresql://db/schaden?sslpassword=geheim", "postgresql://db/schaden"},
            {"postgresql://varnholt@db/schaden", "postgresql://varnholt@db/schaden"},
            {"postgresql:///schaden?host=/run/postgresql", "postgresql:///schaden?host=/run/postgresql"},
            {"/srv/daten/Varnholt.db", "/srv/daten/Varnholt.db"},
            {"/srv/a=b/Varnholt.db", "/srv/a=b/Varnholt.db"},
        };
        for (const auto &[given, shown] : cases)
            QCOMPARE(shownDatabaseName(given), shown);
        const QString conninfo = shownDatabaseName("host=db dbname=schaden password='ge heim' user=varnholt");
        QVERIFY(!conninfo.contains("heim"));
        QVERIFY(conninfo.contains("host=db") && conninfo.contains("dbname=schaden") && conninfo.contains("user=varnholt"));
        QVERIFY(!shownDatabaseName("host=db password=geheim port=").contains("geheim"));   // refused by libpq
        QVERIFY(isServerAddress("PostgreSQL://db/x") && !isServerAddress("/srv/postgresql/x.db"));
    }

    void serverMessagesKeepThePasswordSecret()
    {
        if (!testengine::onServer())
            QSKIP("only a server address has a password");
        // What opening the address raised and everything told about it.
        const auto refusal = [](const QString &address) {
            const long number = raisedNumber([&] { DBEngine::instance().Workspaces().OpenDatabase(address); });
            return std::make_pair(number, everythingTold());
        };
        // No such database on the server: the address is named, without its password.
        const auto missing = refusal(serverAt(serverPort(), "varnholt:geheim", "vt_fehlt"));
        QCOMPARE(missing.first, long(ErrDatabaseNotFound));
        QVERIFY2(missing.second.contains(QStringLiteral("Die Datenbank 'postgresql://varnholt@127.0.0.1:%1/vt_fehlt' "
                                                        "wurde auf dem Server nicht gefunden").arg(serverPort())),
                 qPrintable(missing.second));
        // Nobody listening; an address libpq refuses, and quotes in its message.
        quint16 closed = 0;
        ::close(silent::listenOnLoopback(&closed));
        const auto unreachable = refusal(serverAt(closed, "varnholt:geheim", "x"));
        QCOMPARE(unreachable.first, long(ErrConnectionLost));
        QVERIFY(unreachable.second.contains("Der Datenbankserver ist nicht erreichbar"));
        const QList<std::pair<long, QString>> told{
            missing, unreachable, refusal(serverAt(serverPort(), "varnholt:ge%zzheim", "x")),
            refusal(serverAt(serverPort(), "varnholt", "x?password=geheim&keepalives=viel"))};
        for (const auto &[number, text] : told) {
            QVERIFY(number != 0);
            QVERIFY2(!text.contains("heim"), qPrintable(text));
        }
    }

    void silentServerIsGivenUpInBoundedTime()
    {
        if (!testengine::onServer())
            QSKIP("a database file has no server to wait for");
        const Patience patience(6);   // connecting gives up after 2 s, a statement after 6 s
        QElapsedTimer waited;

        const silent::Listener listener;
        waited.start();
        QCOMPARE(raisedNumber([&] {
                     DBEngine::instance().Workspaces().OpenDatabase(serverAt(listener.port(), "varnholt", "x"));
                 }),
                 long(ErrConnectionLost));
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));

        // A connection that worked, and then no answer comes through any more.
        const QString name = QUrl(m_databases.serverPath("silent.db")).path().mid(1);
        OpenOptions create;
        create.create = true;
        DBEngine::instance().Workspaces().OpenDatabase(m_databases.serverPath("silent.db"), create)->Close();
        silent::Proxy proxy(serverPort());
        auto db = DBEngine::instance().Workspaces().OpenDatabase(serverAt(proxy.port(), "varnholt", name));
        db->Execute("CREATE TABLE Schaden (ID INTEGER PRIMARY KEY, Notiz TEXT)");
        db->Execute("INSERT INTO Schaden SELECT i, 'Fall ' || i FROM generate_series(1, 2000) i");
        auto list = db->OpenRecordset("SELECT ID, Notiz FROM Schaden ORDER BY ID", RecordsetType::Snapshot);
        QCOMPARE(list->Value("Notiz").toString(), QString("Fall 1"));
        db->Execute("UPDATE Schaden SET Notiz = 'y' WHERE ID = 2");
        proxy.goSilent();
        const QString silence = "Die Verbindung zum Datenbankserver ist unterbrochen (der Server hat 6 s lang nicht "
                                "geantwortet).";

        waited.restart();
        QCOMPARE(raisedNumber([&] { db->Execute("UPDATE Schaden SET Notiz = 'x' WHERE ID = 1"); }),
                 long(ErrConnectionLost));
        QVERIFY2(waited.elapsed() < 9000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(DBEngine::instance().Errors().last().description, silence);
        // The rows the open list has not read yet are behind the same silence.
        waited.restart();
        QCOMPARE(raisedNumber([&] { list->MoveLast(); }), long(ErrConnectionLost));
        QVERIFY2(waited.elapsed() < 9000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(DBEngine::instance().Errors().last().description, silence);
    }

    void roadsTakeFewRoundTrips()
    {
        if (!testengine::onServer())
            QSKIP("a database file is not across a network");
        OpenOptions create;
        create.create = true;
        DBEngine::instance().Workspaces().OpenDatabase(m_databases.serverPath("trips.db"), create)->Close();
        const DelayProxy proxy(serverPort(), std::chrono::milliseconds(3));
        const QString name = QUrl(m_databases.serverPath("trips.db")).path().mid(1);
        auto db = DBEngine::instance().Workspaces().OpenDatabase(serverAt(proxy.port(), "varnholt", name));
        db->Execute("CREATE TABLE Schaden (ID INTEGER PRIMARY KEY, Notiz TEXT)");
        db->Execute("INSERT INTO Schaden SELECT i, 'Fall ' || i FROM generate_series(1, 300) i");
        const auto one = [&](RecordsetType type) {
            auto rs = db->OpenRecordset("SELECT ID, Notiz FROM Schaden WHERE ID = ?", type, RecordsetOption::None, {7});
            QCOMPARE(rs->Value("Notiz").toString(), QString("Fall 7"));
        };
        const auto write = [&] {
            Transaction tx(*db);
            db->Execute("UPDATE Schaden SET Notiz = 'Fall 7' WHERE ID = ?", {7});
            tx.commit();
        };
        one(RecordsetType::Dynaset);   // the layer learns the table and its key once
        const QList<std::tuple<const char *, std::function<void()>, long>> roads{
            // The statement and its rows in one answer; its cursor closed with the next statement.
            {"a small read", [&] { one(RecordsetType::Snapshot); }, 1},
            {"the next one", [&] { one(RecordsetType::Dynaset); }, 1},
            {"a large read, to its end", [&] {
                 auto rs = db->OpenRecordset("SELECT ID FROM Schaden ORDER BY ID", RecordsetType::Snapshot);
                 rs->MoveLast();
                 QCOMPARE(rs->RecordCount(), 300L);
             }, 2},
            // Begun with the write lock, written, committed.
            {"a write", write, 3},
            // The short lock wait of its tries goes with its statements.
            {"a write that would wait for the lock", [&] { retryWhileLocked(*db, write); }, 3},
            {"a forward-only read, in a transaction of its own", [&] { one(RecordsetType::ForwardOnly); }, 2},
        };
        for (const auto &[road, action, trips] : roads) {
            const long before = proxy.roundTrips();
            action();
            QVERIFY2(proxy.roundTrips() - before == trips,
                     qPrintable(QStringLiteral("%1: %2").arg(road).arg(proxy.roundTrips() - before)));
        }
    }

    void firstRowsComeBeforeTheRest()
    {
        if (!testengine::onServer())
            QSKIP("a database file's statements read step by step anyway");
        OpenOptions create;
        create.create = true;
        auto db = DBEngine::instance().Workspaces().OpenDatabase(m_databases.serverPath("rows.db"), create);
        // Row 50000 fails: a statement read whole fails before its first row is seen.
        // A forward-only read goes through its rows in one go; a scrollable one
        // is gone through by the server before its first row, so that nothing
        // stays open while its rows are looked at.
        auto rs = db->OpenRecordset("SELECT i, 100 / (50000 - i) AS q FROM generate_series(1, 60000) i",
                                    RecordsetType::ForwardOnly);
        QCOMPARE(rs->Value("q").toInt(), 0);
        for (int i = 1; i < 1000; ++i)
            rs->MoveNext();
        QCOMPARE(rs->Value("i").toInt(), 1000);
        QCOMPARE(raisedNumber([&] {
                     while (!rs->IsEOF())
                         rs->MoveNext();
                 }),
                 long(ErrConversion));
        QCOMPARE(raisedNumber([&] {
                     db->OpenRecordset("SELECT i, 100 / (50000 - i) AS q FROM generate_series(1, 60000) i",
                                       RecordsetType::Snapshot);
                 }),
                 long(ErrConversion));
        // The failure took no other statement with it.
        auto after = db->OpenRecordset("SELECT count(*) AS n FROM generate_series(1, 3)", RecordsetType::Snapshot);
        QCOMPARE(after->Value("n").toInt(), 3);
    }

    void batchesShowTheDatabaseAsItWasWhenOpened()
    {
        if (!testengine::onServer())
            QSKIP("a database file's statement sees the writes of its own connection made while it is read");
        OpenOptions create;
        create.create = true;
        auto db = DBEngine::instance().Workspaces().OpenDatabase(m_databases.path("batches.db"), create);
        db->Execute("CREATE TABLE Schaden (ID INTEGER PRIMARY KEY, Notiz TEXT)");
        const int rows = 3000;   // several batches
        {
            Transaction tx(*db);
            for (int i = 1; i <= rows; ++i)
                db->Execute("INSERT INTO Schaden (ID, Notiz) VALUES (?, ?)", {i, QString("alt %1").arg(i)});
            tx.commit();
        }
        auto other = DBEngine::instance().Workspaces().OpenDatabase(m_databases.path("batches.db"));
        const auto rewrite = [](Database &target, const QString &note) {
            target.Execute("UPDATE Schaden SET Notiz = ?", {note});
            target.Execute("DELETE FROM Schaden WHERE ID > ?", {rows - 100});
            target.Execute("INSERT INTO Schaden (ID, Notiz) VALUES (?, ?)", {rows + 1, note});
        };
        const auto readsAsOpened = [&](Recordset &rs, int first) {
            int i = first;
            for (; !rs.IsEOF(); rs.MoveNext(), ++i)
                QCOMPARE(rs.Value("Notiz").toString(), QString("alt %1").arg(i));
            QCOMPARE(i, rows + 1);
        };

        // Two snapshots and a forward-only read, each partly read, while this
        // program and another write: each gives the rows as they were.
        auto a = db->OpenRecordset("SELECT ID, Notiz FROM Schaden ORDER BY ID", RecordsetType::Snapshot);
        auto forward = db->OpenRecordset("SELECT ID, Notiz FROM Schaden ORDER BY ID", RecordsetType::ForwardOnly);
        QCOMPARE(a->Value("Notiz").toString(), QString("alt 1"));
        rewrite(*db, "neu");
        auto b = other->OpenRecordset("SELECT ID, Notiz FROM Schaden ORDER BY ID", RecordsetType::Snapshot);
        {
            Transaction tx(*db);
            rewrite(*db, "in der Transaktion");
            // Inside the transaction its own writes show, also past the first batch.
            auto inside = db->OpenRecordset("SELECT Notiz FROM Schaden ORDER BY ID", RecordsetType::Snapshot);
            QCOMPARE(inside->Value("Notiz").toString(), QString("in der Transaktion"));
            tx.commit();
            // Read on after the commit.
            inside->MoveLast();
            QCOMPARE(inside->RecordCount(), long(rows - 100 + 1));
        }
        a->MoveLast();
        QCOMPARE(a->RecordCount(), long(rows));
        QCOMPARE(a->Value("Notiz").toString(), QString("alt %1").arg(rows));
        a->MoveFirst();
        readsAsOpened(*a, 1);
        readsAsOpened(*forward, 1);
        b->MoveLast();
        QCOMPARE(b->RecordCount(), long(rows - 100 + 1));
        QCOMPARE(b->Value("Notiz").toString(), QString("neu"));

        // A dynaset read in batches takes its own edits, and later rows come as they were.
        db->Execute("UPDATE Schaden SET Notiz = 'alt ' || ID");
        auto dyn = db->OpenRecordset("SELECT ID, Notiz FROM Schaden ORDER BY ID");
        dyn->Edit();
        dyn->SetValue("Notiz", "geändert");
        dyn->Update();
        db->Execute("UPDATE Schaden SET Notiz = 'später' WHERE ID > 1");
        dyn->MoveNext();
        QCOMPARE(dyn->Value("Notiz").toString(), QString("alt 2"));
        dyn->MoveLast();
        QCOMPARE(dyn->RecordCount(), long(rows - 100 + 1));
        dyn->MoveFirst();
        QCOMPARE(dyn->Value("Notiz").toString(), QString("geändert"));
    }
};

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
