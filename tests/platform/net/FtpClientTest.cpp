#include "FtpClient.h"

#include "FileSizeLimit.h"
#include "FtpTestServer.h"
#include "LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& c : data)
        c = char(generator.bounded(256));
    return data;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QByteArray kPackage = randomBytes(300000);

// A served folder "WebSync" with two packages whose names differ only in case
// of the first letter, a name that needs escaping in a URL, and a local
// download folder.
class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("root/WebSync")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("local")));
        writeFile(served(QStringLiteral("Update12.zip")), kPackage);
        writeFile(served(QStringLiteral("update13.zip")), "13");
        writeFile(served(QStringLiteral("Lista de precios #1.txt")), "precios");
    }

    QString served(const QString& name) const { return m_dir.path() + QStringLiteral("/root/WebSync/") + name; }
    QString local(const QString& name) const { return m_dir.path() + QStringLiteral("/local/") + name; }
    // Sorted and joined, so that a mismatch prints readably.
    std::string localFiles() const
    {
        QStringList files = QDir(m_dir.path() + QStringLiteral("/local")).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        return files.join(QLatin1Char('|')).toStdString();
    }

    FtpTestServer::Options serverOptions() const
    {
        FtpTestServer::Options options;
        options.root = m_dir.path() + QStringLiteral("/root");
        return options;
    }

    std::unique_ptr<FtpTestServer> startServer(FtpTestServer::Options options)
    {
        auto server = std::make_unique<FtpTestServer>(std::move(options));
        server->Start();
        return server;
    }

    static FtpSettings settingsFor(const FtpTestServer& server)
    {
        FtpSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = server.Port();
        settings.user = server.Settings().user;
        settings.password = server.Settings().password;
        settings.connectTimeout = std::chrono::seconds(5);
        settings.responseTimeout = std::chrono::seconds(5);
        settings.lowSpeedTime = std::chrono::seconds(5);
        return settings;
    }

    // Expects the call to throw ENetError and returns it.
    template <typename Call>
    static ENetError netError(Call call)
    {
        try {
            call();
        } catch (const ENetError& error) {
            return error;
        }
        ADD_FAILURE() << "no ENetError thrown";
        return ENetError(QString(), -1, -1);
    }

    QTemporaryDir m_dir;
};

struct ModeCase {
    const char* name;
    bool passive;
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FtpModeTest : public FtpClientTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FtpModeTest, ListsSizesAndDownloadsWithProgressToTheEnd)
{
    // The server refuses the other mode, so a client that fell back to it fails.
    FtpTestServer::Options options = serverOptions();
    if (GetParam().passive) {
        options.passiveFirst = 30000 + int(QRandomGenerator::global()->bounded(20000));
        options.passiveLast = options.passiveFirst + 20;
        options.disabledCommands = {QStringLiteral("PORT"), QStringLiteral("EPRT")};
    } else {
        options.disabledCommands = {QStringLiteral("PASV"), QStringLiteral("EPSV")};
    }
    auto server = startServer(options);
    FtpSettings settings = settingsFor(*server);
    settings.passive = GetParam().passive;
    FtpClient ftp(settings);

    ftp.Connect();
    ftp.ChangeDir(QStringLiteral("WebSync"));
    EXPECT_EQ(ftp.CurrentDir(), QStringLiteral("WebSync"));

    QStringList names = ftp.ListNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Lista de precios #1.txt"), QStringLiteral("Update12.zip"),
                         QStringLiteral("update13.zip")}));
    EXPECT_FALSE(names.contains(QStringLiteral("Update13.zip")));

    EXPECT_EQ(ftp.Size(QStringLiteral("Update12.zip")), std::optional<qint64>(kPackage.size()));

    writeFile(local(QStringLiteral("Update12.zip")), "left from an earlier run");
    qint64 lastReceived = -1, lastTotal = -2;
    int calls = 0;
    ftp.Download(QStringLiteral("Update12.zip"), local(QStringLiteral("Update12.zip")),
        [&](qint64 received, qint64 total) {
            EXPECT_GE(received, lastReceived);
            lastReceived = received;
            lastTotal = total;
            ++calls;
            return true;
        });
    EXPECT_GT(calls, 0);
    EXPECT_EQ(lastReceived, kPackage.size());
    EXPECT_EQ(lastTotal, kPackage.size());
    EXPECT_EQ(readFile(local(QStringLiteral("Update12.zip"))), kPackage);

    // The same connection serves a second download of an awkward name.
    ftp.Download(QStringLiteral("Lista de precios #1.txt"), local(QStringLiteral("precios.txt")));
    EXPECT_EQ(readFile(local(QStringLiteral("precios.txt"))), QByteArray("precios"));
    EXPECT_EQ(localFiles(), "Update12.zip|precios.txt");
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpModeTest,
    ::testing::Values(ModeCase{"passive", true}, ModeCase{"active", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FtpClientTest, RefusedLoginsAndFoldersThrowWithTheirCodes)
{
    auto server = startServer(serverOptions());

    FtpSettings wrongPassword = settingsFor(*server);
    wrongPassword.password = QStringLiteral("wrong");
    FtpClient refused(wrongPassword);
    const ENetError login = netError([&] { refused.Connect(); });
    EXPECT_EQ(login.CurlCode(), CURLE_LOGIN_DENIED);
    EXPECT_EQ(login.ResponseCode(), 530);
    EXPECT_TRUE(login.Message().contains(QStringLiteral("127.0.0.1"))) << login.what();

    FtpClient ftp(settingsFor(*server));
    ftp.ChangeDir(QStringLiteral("WebSync"));
    const ENetError folder = netError([&] { ftp.ChangeDir(QStringLiteral("NoExiste")); });
    EXPECT_EQ(folder.CurlCode(), CURLE_REMOTE_ACCESS_DENIED);
    EXPECT_TRUE(folder.Message().contains(QStringLiteral("NoExiste"))) << folder.what();
    EXPECT_EQ(ftp.CurrentDir(), QStringLiteral("WebSync"));

    // A file that is not there: no size, and a download that fails without
    // leaving anything behind.
    EXPECT_EQ(ftp.Size(QStringLiteral("Update99.zip")), std::nullopt);
    const ENetError missing = netError([&] {
        ftp.Download(QStringLiteral("Update99.zip"), local(QStringLiteral("Update99.zip")));
    });
    EXPECT_EQ(missing.ResponseCode(), 550);
    EXPECT_EQ(localFiles(), "");

    // The client still works after the failures.
    EXPECT_EQ(ftp.Size(QStringLiteral("Update12.zip")), std::optional<qint64>(kPackage.size()));

    FtpSettings nobody = settingsFor(*server);
    nobody.port = UnusedLoopbackPort();
    FtpClient unreachable(nobody);
    EXPECT_EQ(netError([&] { unreachable.Connect(); }).CurlCode(), CURLE_COULDNT_CONNECT);
}

TEST_F(FtpClientTest, ServerWithoutSizeStillDownloads)
{
    FtpTestServer::Options options = serverOptions();
    options.disabledCommands = {QStringLiteral("SIZE")};
    auto server = startServer(options);
    FtpClient ftp(settingsFor(*server));
    ftp.ChangeDir(QStringLiteral("WebSync"));

    EXPECT_EQ(ftp.Size(QStringLiteral("Update12.zip")), std::nullopt);

    qint64 lastReceived = -1, lastTotal = 0;
    ftp.Download(QStringLiteral("Update12.zip"), local(QStringLiteral("Update12.zip")),
        [&](qint64 received, qint64 total) {
            lastReceived = received;
            lastTotal = total;
            return true;
        });
    EXPECT_EQ(lastReceived, kPackage.size());
    EXPECT_EQ(lastTotal, -1);
    EXPECT_EQ(readFile(local(QStringLiteral("Update12.zip"))), kPackage);
}

// Without an announced size a download takes no more than the limit: past
// it the download fails and the local file is as it was.
TEST_F(FtpClientTest, WithoutAnAnnouncedSizeOnlyTheLimitIsTaken)
{
    FtpTestServer::Options options = serverOptions();
    options.disabledCommands = {QStringLiteral("SIZE")};
    auto server = startServer(options);
    for (const qint64 limit : {qint64(kPackage.size()) - 1, qint64(kPackage.size())}) {
        SCOPED_TRACE(limit);
        FtpSettings settings = settingsFor(*server);
        settings.maxDownloadSize = limit;
        FtpClient ftp(settings);
        ftp.ChangeDir(QStringLiteral("WebSync"));
        writeFile(local(QStringLiteral("Update12.zip")), "viejo");
        qint64 most = 0;
        auto download = [&] {
            ftp.Download(QStringLiteral("Update12.zip"), local(QStringLiteral("Update12.zip")),
                [&](qint64 received, qint64) {
                    most = std::max(most, received);
                    return true;
                });
        };
        if (limit < kPackage.size()) {
            const ENetError error = netError(download);
            EXPECT_TRUE(error.Message().contains(QString::number(limit))) << error.what();
            EXPECT_LE(most, limit);
            EXPECT_EQ(readFile(local(QStringLiteral("Update12.zip"))), QByteArray("viejo"));
        } else {
            download();
            EXPECT_EQ(readFile(local(QStringLiteral("Update12.zip"))), kPackage);
        }
        EXPECT_EQ(localFiles(), "Update12.zip");
    }
}

// Every way a download can end early must leave the local file as it was and
// no temporary file beside it.
TEST_F(FtpClientTest, BrokenDownloadsKeepTheOldFileAndLeaveNoTemporary)
{
    enum class Break { ServerKilled, CancelRequested, CallbackThrows, TooSlow, ReplyNeverComes };
    struct Case {
        const char* name;
        Break how;
    };
    const Case cases[] = {
        {"server killed mid-transfer", Break::ServerKilled},
        {"cancel requested", Break::CancelRequested},
        {"callback throws", Break::CallbackThrows},
        {"below the low-speed limit", Break::TooSlow},
        {"RETR never answered", Break::ReplyNeverComes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer::Options options = serverOptions();
        options.writeLimit = 50000; // six seconds for the package: time to break it
        if (c.how == Break::TooSlow)
            options.writeLimit = 2000;
        if (c.how == Break::ReplyNeverComes)
            options.stalledCommands = {QStringLiteral("RETR")};
        auto server = startServer(options);

        FtpSettings settings = settingsFor(*server);
        settings.responseTimeout = std::chrono::seconds(1);
        settings.lowSpeedLimit = 100000;
        settings.lowSpeedTime = std::chrono::seconds(c.how == Break::TooSlow ? 1 : 30);
        FtpClient ftp(settings);
        ftp.ChangeDir(QStringLiteral("WebSync"));

        const QString target = local(QStringLiteral("Update12.zip"));
        writeFile(target, "old");
        auto progress = [&](qint64 received, qint64) {
            if (received == 0)
                return true;
            switch (c.how) {
            case Break::ServerKilled: server->Kill(); return true;
            case Break::CancelRequested: return false;
            case Break::CallbackThrows: throw Exception(QStringLiteral("boom"));
            default: return true;
            }
        };

        try {
            ftp.Download(QStringLiteral("Update12.zip"), target, progress);
            ADD_FAILURE() << "the download did not fail";
        } catch (const EAbort&) {
            EXPECT_EQ(c.how, Break::CancelRequested);
        } catch (const ENetError& error) {
            EXPECT_NE(c.how, Break::CancelRequested);
            EXPECT_NE(c.how, Break::CallbackThrows);
            if (c.how == Break::TooSlow || c.how == Break::ReplyNeverComes) {
                EXPECT_EQ(error.CurlCode(), CURLE_OPERATION_TIMEDOUT) << error.what();
            }
        } catch (const Exception& error) {
            EXPECT_EQ(c.how, Break::CallbackThrows);
            EXPECT_EQ(error.Message(), QStringLiteral("boom"));
        }
        EXPECT_EQ(readFile(target), QByteArray("old"));
        EXPECT_EQ(localFiles(), "Update12.zip");
    }
}

// Hostile peers: each must end in a clear error soon, with nothing written
// under the local name.
TEST_F(FtpClientTest, ADrippingServerIsGivenUp)
{
    writeFile(served(QStringLiteral("drip.bin")), QByteArray(64 * 1024, 'd'));
    struct Case {
        const char* name;
        int writeLimit;
        int dripBytes;
        double dripPause;
        std::chrono::seconds lowSpeedTime;
        std::chrono::seconds callTimeout;
    };
    const Case cases[] = {
        // A few bytes, then a pause of two seconds: about two bytes a second,
        // below the default floor, over a shorter time than the default.
        {"below the low-speed floor", 4, 0, 0, std::chrono::seconds(3), FtpSettings().callTimeout},
        // 4 KiB every 1.5 s keeps above the floor for ever: only the bound
        // of the whole call ends it.
        {"above the floor, without end", 0, 4096, 1.5, FtpSettings().lowSpeedTime, std::chrono::seconds(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer::Options options = serverOptions();
        options.writeLimit = c.writeLimit;
        options.dripBytes = c.dripBytes;
        options.dripPause = c.dripPause;
        auto server = startServer(options);
        FtpSettings settings = settingsFor(*server);
        settings.lowSpeedLimit = FtpSettings().lowSpeedLimit;
        settings.lowSpeedTime = c.lowSpeedTime;
        settings.callTimeout = c.callTimeout;
        FtpClient ftp(settings);
        ftp.ChangeDir(QStringLiteral("WebSync"));

        const ENetError error = netError([&] {
            ftp.Download(QStringLiteral("drip.bin"), local(QStringLiteral("drip.bin")));
        });
        EXPECT_EQ(error.CurlCode(), CURLE_OPERATION_TIMEDOUT) << error.what();
        EXPECT_EQ(localFiles(), "");
    }
}

// A file whose bytes do not match the size the server announced is not
// taken: more than announced ends the transfer at the first byte too many,
// fewer is an incomplete file.
TEST_F(FtpClientTest, OnlyTheAnnouncedSizeIsTaken)
{
    for (const qint64 announced : {qint64(1000), kPackage.size() + 1}) {
        SCOPED_TRACE(announced);
        FtpTestServer::Options options = serverOptions();
        options.announcedSize = announced;
        auto server = startServer(options);
        FtpClient ftp(settingsFor(*server));
        ftp.ChangeDir(QStringLiteral("WebSync"));

        qint64 most = 0;
        const ENetError error = netError([&] {
            ftp.Download(QStringLiteral("Update12.zip"), local(QStringLiteral("Update12.zip")),
                [&](qint64 received, qint64) {
                    most = std::max(most, received);
                    return true;
                });
        });
        EXPECT_TRUE(error.Message().contains(QString::number(announced))) << error.what();
        EXPECT_LE(most, announced);
        EXPECT_EQ(localFiles(), "");
    }
}

// More than announced is never kept, also when the first bytes are exactly
// the announced ones and the rest comes in a later write (soon after, or
// after a pause): the download fails and the local file stays as it was.
TEST_F(FtpClientTest, MoreThanAnnouncedFailsAlsoAfterExactlyTheAnnouncedBytes)
{
    for (const double pause : {0.2, 1.5}) {
        SCOPED_TRACE(pause);
        FtpTestServer::Options options = serverOptions();
        options.announcedSize = 4096;
        options.dripBytes = 4096;
        options.dripPause = pause;
        auto server = startServer(options);
        FtpClient ftp(settingsFor(*server));
        ftp.ChangeDir(QStringLiteral("WebSync"));
        writeFile(local(QStringLiteral("Update12.zip")), "old");

        const ENetError error = netError([&] {
            ftp.Download(QStringLiteral("Update12.zip"), local(QStringLiteral("Update12.zip")));
        });
        EXPECT_TRUE(error.Message().endsWith(QStringLiteral("el servidor envía más de los 4096 bytes anunciados")))
            << error.what();
        EXPECT_EQ(readFile(local(QStringLiteral("Update12.zip"))), QByteArray("old"));
        EXPECT_EQ(localFiles(), "Update12.zip");
    }
}

// Where an empty file is no file of ours, none is kept: an announced size of
// 0 is refused before the transfer, and a file that ends without a byte is
// refused when it ends. Elsewhere an empty file is a file.
TEST_F(FtpClientTest, AnEmptyFileIsRefusedWhereNoneIsAccepted)
{
    writeFile(served(QStringLiteral("vacio.bin")), QByteArray());
    struct Case {
        const char* name;
        const char* file;
        qint64 announced;  // -1: its own
        bool withSize;
        const char* reason;
    };
    const Case cases[] = {
        {"0 announced, data sent", "Update12.zip", 0, true, "el servidor anuncia un archivo vacío"},
        {"an empty file", "vacio.bin", -1, true, "el servidor anuncia un archivo vacío"},
        {"an empty file, no size", "vacio.bin", -1, false, "el servidor envió un archivo vacío"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer::Options options = serverOptions();
        options.announcedSize = c.announced;
        if (!c.withSize)
            options.disabledCommands = {QStringLiteral("SIZE")};
        auto server = startServer(options);
        FtpSettings settings = settingsFor(*server);
        settings.acceptEmpty = false;
        FtpClient ftp(settings);
        ftp.ChangeDir(QStringLiteral("WebSync"));
        const QString target = local(QStringLiteral("x.bin"));
        const QString file = QString::fromLatin1(c.file);
        const ENetError error = netError([&] { ftp.Download(file, target); });
        EXPECT_EQ(error.Message(), QStringLiteral("No se pudo descargar \"%1\" (servidor FTP 127.0.0.1:%2): %3")
                                       .arg(file, QString::number(server->Port()), QString::fromUtf8(c.reason)));
        EXPECT_EQ(localFiles(), "");

        if (c.announced < 0) {
            FtpClient accepting(settingsFor(*server));
            accepting.ChangeDir(QStringLiteral("WebSync"));
            accepting.Download(file, target);
            EXPECT_EQ(readFile(target), QByteArray());
            QFile::remove(target);
        }
    }
}

// The limit holds whatever the server announces: a size above it is refused
// before a byte travels, and the local file stays as it was.
TEST_F(FtpClientTest, AnAnnouncedSizeAboveTheLimitIsRefusedBeforeTheTransfer)
{
    struct Case {
        const char* name;
        qint64 announced;  // -1: the file's own size
        qint64 limit;
    };
    const Case cases[] = {
        {"2 GiB announced, the usual limit", qint64(2147483648), kMaxDownloadSize},
        {"its own size announced, above the limit", -1, qint64(kPackage.size()) - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer::Options options = serverOptions();
        options.announcedSize = c.announced;
        auto server = startServer(options);
        FtpSettings settings = settingsFor(*server);
        settings.maxDownloadSize = c.limit;
        FtpClient ftp(settings);
        ftp.ChangeDir(QStringLiteral("WebSync"));
        writeFile(local(QStringLiteral("Update12.zip")), "viejo");

        int calls = 0;
        const ENetError error = netError([&] {
            ftp.Download(QStringLiteral("Update12.zip"), local(QStringLiteral("Update12.zip")),
                [&](qint64, qint64) {
                    ++calls;
                    return true;
                });
        });
        const qint64 announced = c.announced >= 0 ? c.announced : kPackage.size();
        EXPECT_TRUE(error.Message().contains(QString::number(announced))) << error.what();
        EXPECT_TRUE(error.Message().contains(QString::number(c.limit))) << error.what();
        EXPECT_EQ(calls, 0) << "a transfer was started";
        EXPECT_EQ(readFile(local(QStringLiteral("Update12.zip"))), QByteArray("viejo"));
        EXPECT_EQ(localFiles(), "Update12.zip");
    }
}

TEST_F(FtpClientTest, AnEndlessListingIsCutShort)
{
    FtpTestServer::Options options = serverOptions();
    options.endlessListing = true;
    auto server = startServer(options);
    FtpClient ftp(settingsFor(*server));
    ftp.ChangeDir(QStringLiteral("WebSync"));

    const ENetError error = netError([&] { ftp.ListNames(); });
    EXPECT_TRUE(error.Message().contains(QStringLiteral("WebSync"))) << error.what();
    // The connection is still good for the next call.
    EXPECT_EQ(ftp.Size(QStringLiteral("update13.zip")), std::optional<qint64>(2));
}

// A local file that cannot grow (a full disk) is reported with the system's
// own reason, never as an unknown error.
TEST_F(FtpClientTest, ALocalWriteFailureCarriesTheSystemsReason)
{
    auto server = startServer(serverOptions());
    FtpClient ftp(settingsFor(*server));
    ftp.ChangeDir(QStringLiteral("WebSync"));
    writeFile(local(QStringLiteral("Update12.zip")), "old");

    const FileSizeLimit full(100000);
    const ENetError error = netError([&] {
        ftp.Download(QStringLiteral("Update12.zip"), local(QStringLiteral("Update12.zip")));
    });
    // In the program's words.
    EXPECT_TRUE(error.Message().endsWith(QStringLiteral(": el archivo es demasiado grande"))) << error.what();
    EXPECT_EQ(readFile(local(QStringLiteral("Update12.zip"))), QByteArray("old"));
    EXPECT_EQ(localFiles(), "Update12.zip");
}

// Failures say their reason in Spanish, never in libcurl's words.
TEST_F(FtpClientTest, ReasonsAreInTheProgramsWords)
{
    FtpTestServer::Options options = serverOptions();
    options.stalledCommands = {QStringLiteral("NLST")};
    auto server = startServer(options);
    const QString where = QStringLiteral(" (servidor FTP 127.0.0.1:%1): ").arg(server->Port());

    FtpSettings wrongPassword = settingsFor(*server);
    wrongPassword.password = QStringLiteral("wrong");
    FtpClient refused(wrongPassword);
    EXPECT_EQ(netError([&] { refused.Connect(); }).Message(),
        QStringLiteral("No se pudo conectar") + where + QStringLiteral("el servidor rechazó el usuario o la contraseña"));

    FtpSettings quick = settingsFor(*server);
    quick.responseTimeout = std::chrono::seconds(1);
    FtpClient ftp(quick);
    EXPECT_EQ(netError([&] { ftp.ChangeDir(QStringLiteral("NoExiste")); }).Message(),
        QStringLiteral("No se pudo entrar en la carpeta \"NoExiste\"") + where
            + QStringLiteral("el servidor no da acceso a la carpeta o al archivo"));
    EXPECT_EQ(netError([&] { ftp.ListNames(); }).Message(),
        QStringLiteral("No se pudo listar la carpeta \"\"") + where + QStringLiteral("el servidor no respondió a tiempo"));

    FtpSettings nobody = settingsFor(*server);
    nobody.port = UnusedLoopbackPort();
    FtpClient unreachable(nobody);
    EXPECT_EQ(netError([&] { unreachable.Connect(); }).Message(),
        QStringLiteral("No se pudo conectar (servidor FTP 127.0.0.1:%1): el servidor no acepta la conexión")
            .arg(nobody.port));
}

// Every call lets the caller's wait call run while a server that stopped
// answering holds it, and ends at once when the wait call says so: with the
// time-outs far away, only the wait call can end these.
TEST_F(FtpClientTest, TheWaitCallEndsAnyWait)
{
    struct Case {
        const char* name;
        const char* stalled;  // nullptr: a peer that accepts and never says a word
        std::function<void(FtpClient&, const QString&)> call;
    };
    const Case cases[] = {
        {"connecting", nullptr, [](FtpClient& ftp, const QString&) { ftp.Connect(); }},
        {"logging in", "PASS", [](FtpClient& ftp, const QString&) { ftp.Connect(); }},
        {"folder", "CWD", [](FtpClient& ftp, const QString&) { ftp.ChangeDir(QStringLiteral("WebSync")); }},
        {"listing", "NLST", [](FtpClient& ftp, const QString&) { ftp.ListNames(); }},
        {"size", "SIZE", [](FtpClient& ftp, const QString&) { ftp.Size(QStringLiteral("x")); }},
        // Without a progress call of its own, the download waits through the
        // wait call too.
        {"download", "RETR",
            [](FtpClient& ftp, const QString& target) {
                ftp.ChangeDir(QStringLiteral("WebSync"));
                ftp.Download(QStringLiteral("update13.zip"), target);
            }},
    };
    SilentTcpServer silent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer::Options options = serverOptions();
        if (c.stalled)
            options.stalledCommands = {QString::fromLatin1(c.stalled)};
        auto server = startServer(options);
        FtpSettings settings = settingsFor(*server);
        if (!c.stalled)
            settings.port = silent.Port();
        settings.connectTimeout = std::chrono::minutes(5);
        settings.responseTimeout = std::chrono::minutes(5);
        settings.lowSpeedTime = std::chrono::minutes(5);
        FtpClient ftp(settings);
        int calls = 0;
        ftp.SetWait([&] { return ++calls < 20; });
        EXPECT_THROW(c.call(ftp, local(QStringLiteral("x"))), EAbort);
        EXPECT_EQ(calls, 20);
        EXPECT_EQ(localFiles(), "");
    }
}

TEST_F(FtpClientTest, SilentServerEndsInTimeOut)
{
    SilentTcpServer silent;
    FtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = silent.Port();
    settings.connectTimeout = std::chrono::seconds(1);
    settings.responseTimeout = std::chrono::seconds(1);
    FtpClient ftp(settings);
    EXPECT_EQ(netError([&] { ftp.Connect(); }).CurlCode(), CURLE_OPERATION_TIMEDOUT);
}

} // namespace
