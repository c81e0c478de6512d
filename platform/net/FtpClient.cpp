#include "FtpClient.h"

#include "CurlEasy.h"
#include "SystemReason.h"
#include "WriteAll.h"

#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace {

size_t discardData(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// A folder of update packages and program files lists in a few kilobytes; a
// listing that goes on past this is a broken or hostile server.
constexpr qsizetype kMaxListingBytes = 1024 * 1024;

struct ListingState {
    CurlEasy* easy = nullptr;
    QByteArray listing;
    bool tooLong = false;
};

size_t appendListing(char* data, size_t size, size_t count, void* target)
{
    auto* state = static_cast<ListingState*>(target);
    const qsizetype length = qsizetype(size * count);
    if (state->listing.size() + length > kMaxListingBytes) {
        state->tooLong = true;
        return 0;
    }
    state->listing.append(data, length);
    return size_t(length);
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

struct DownloadState {
    CurlEasy* easy = nullptr;
    QSaveFile* file = nullptr;
    const FtpProgress* progress = nullptr;
    // Called instead when there is no progress call.
    const FtpWait* wait = nullptr;
    qint64 received = 0;
    qint64 total = -1;
    qint64 reported = -1;
    bool cancelled = false;
    // The size SIZE announced (-1 when none), and whether more than that, or
    // than the limit, came.
    qint64 announced = -1;
    bool overrun = false;
    // The most taken, whatever was announced.
    qint64 limit = kMaxDownloadSize;
};

size_t writeToFile(char* data, size_t size, size_t count, void* target)
{
    auto* state = static_cast<DownloadState*>(target);
    const qint64 length = qint64(size * count);
    // A server that sends more than it announced, or than any file of ours
    // can be, is not trusted with the disk: the transfer ends at the first
    // byte too many.
    const qint64 most = state->announced >= 0 ? std::min(state->announced, state->limit) : state->limit;
    if (state->received + length > most) {
        state->overrun = true;
        return 0;
    }
    const QString failure = WriteAll(*state->file, data, length);
    if (!failure.isNull()) {
        state->easy->Capture(std::make_exception_ptr(ENetError(
            QStringLiteral("No pudo escribirse en %1: %2").arg(state->file->fileName(), SystemReason(failure)), 0,
            0)));
        return 0;
    }
    state->received += length;
    return size_t(length);
}

int reportProgress(void* target, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t)
{
    auto* state = static_cast<DownloadState*>(target);
    if (dltotal > 0 && state->announced < 0)
        state->total = dltotal;
    const bool hasProgress = state->progress && *state->progress;
    if (!hasProgress && !(state->wait && *state->wait))
        return 0;
    try {
        bool goOn = true;
        if (hasProgress) {
            // What was taken, not what curl read off the wire.
            state->reported = state->received;
            goOn = (*state->progress)(state->received, state->total);
        } else {
            goOn = (*state->wait)();
        }
        if (!goOn) {
            state->cancelled = true;
            return 1;
        }
    } catch (...) {
        state->easy->Capture(std::current_exception());
        return 1;
    }
    return 0;
}

} // namespace

FtpClient::FtpClient(FtpSettings settings)
    : m_settings(std::move(settings))
{
}

FtpClient::~FtpClient() = default;

CurlEasy& FtpClient::easy()
{
    if (!m_easy)
        m_easy = std::make_unique<CurlEasy>();
    return *m_easy;
}

void FtpClient::Disconnect() noexcept
{
    m_easy.reset();
    m_dir.clear();
}

QByteArray FtpClient::urlFor(const QStringList& dir, const QString& fileName) const
{
    // Every name is percent-encoded so that blanks, '#', '?' or '%' in a
    // name reach the server as they are.
    QByteArray url = "ftp://" + QUrl::toAce(m_settings.host) + ':' + QByteArray::number(m_settings.port) + '/';
    for (const QString& part : dir)
        url += QUrl::toPercentEncoding(part) + '/';
    url += QUrl::toPercentEncoding(fileName);
    return url;
}

void FtpClient::prepare(const QByteArray& url)
{
    CURL* h = easy().Handle();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(h, CURLOPT_USERNAME, m_settings.user.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, m_settings.password.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(m_settings.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, long(m_settings.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_settings.responseTimeout.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, m_settings.lowSpeedLimit);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(m_settings.lowSpeedTime.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(m_settings.callTimeout.count()));
    curl_easy_setopt(h, CURLOPT_FTPPORT, m_settings.passive ? nullptr : "-");
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 0L);
    // Each call states what it needs; nothing is left over from the last one.
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 0L);
    curl_easy_setopt(h, CURLOPT_FILETIME, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discardData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    // Every wait of the call, from the connection on, goes through m_wait.
    using XferInfo = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    const XferInfo onWait = [](void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
        auto* client = static_cast<FtpClient*>(target);
        try {
            if (!client->m_wait())
                client->m_waitEnded = true;
        } catch (...) {
            client->m_easy->Capture(std::current_exception());
            return 1;
        }
        return client->m_waitEnded ? 1 : 0;
    };
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, m_wait ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, m_wait ? onWait : nullptr);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, m_wait ? this : nullptr);
}

int FtpClient::perform()
{
    m_waitEnded = false;
    const CURLcode code = easy().Perform();
    if (m_waitEnded)
        Abort();
    return code;
}

void FtpClient::fail(const QString& what, int curlCode)
{
    const CURLcode code = CURLcode(curlCode);
    const long response = m_easy ? m_easy->ResponseCode() : 0;
    const QString message = QStringLiteral("%1 (servidor FTP %2:%3): %4")
                                .arg(what, m_settings.host, QString::number(m_settings.port), CurlEasy::Reason(code));
    // The user reads the reason in Spanish; libcurl's own words are for whoever
    // looks into the failure.
    const QString technical = m_easy ? m_easy->ErrorText(code) : QString::fromUtf8(curl_easy_strerror(code));
    qWarning("%s [curl %d: %s; FTP %ld]", qPrintable(message), curlCode, qPrintable(technical), response);
    throw ENetError(message, curlCode, response);
}

void FtpClient::refuse(const QString& name, const QString& why, int curlCode)
{
    throw ENetError(QStringLiteral("No se pudo descargar %1 (servidor FTP %2:%3): %4")
                        .arg(quoted(name), m_settings.host, QString::number(m_settings.port), why),
        curlCode, 0);
}

void FtpClient::Connect()
{
    prepare(urlFor({}, {}));
    curl_easy_setopt(easy().Handle(), CURLOPT_NOBODY, 1L);
    const int code = perform();
    if (code != CURLE_OK)
        fail(QStringLiteral("No se pudo conectar"), code);
}

void FtpClient::ChangeDir(const QString& folder)
{
    QStringList target = folder.startsWith(QLatin1Char('/')) ? QStringList() : m_dir;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!target.isEmpty())
                target.removeLast();
            continue;
        }
        target.append(part);
    }
    // A URL that ends in a folder makes curl enter it and transfer nothing,
    // which is the check that the folder exists.
    prepare(urlFor(target, {}));
    curl_easy_setopt(easy().Handle(), CURLOPT_NOBODY, 1L);
    const int code = perform();
    if (code != CURLE_OK)
        fail(QStringLiteral("No se pudo entrar en la carpeta %1").arg(quoted(folder)), code);
    m_dir = target;
}

QStringList FtpClient::ListNames()
{
    ListingState state;
    state.easy = &easy();
    prepare(urlFor(m_dir, {}));
    CURL* h = easy().Handle();
    curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendListing);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    const int code = perform();
    if (state.tooLong) {
        throw ENetError(QStringLiteral("No se pudo listar la carpeta %1 (servidor FTP %2:%3): el listado supera "
                                       "los %4 bytes")
                            .arg(quoted(CurrentDir()), m_settings.host, QString::number(m_settings.port),
                                QString::number(kMaxListingBytes)),
            code, 0);
    }
    if (code != CURLE_OK)
        fail(QStringLiteral("No se pudo listar la carpeta %1").arg(quoted(CurrentDir())), code);

    QStringList names;
    for (const QByteArray& line : state.listing.split('\n')) {
        const QByteArray name = line.endsWith('\r') ? line.chopped(1) : line;
        if (!name.isEmpty())
            names.append(QString::fromUtf8(name));
    }
    return names;
}

std::optional<qint64> FtpClient::Size(const QString& name)
{
    prepare(urlFor(m_dir, name));
    curl_easy_setopt(easy().Handle(), CURLOPT_NOBODY, 1L);
    const int code = perform();
    // curl reports a refused SIZE (550) as a missing file; for us it is only
    // a size the server does not tell.
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return std::nullopt;
    if (code != CURLE_OK)
        fail(QStringLiteral("No se pudo consultar el tamaño de %1").arg(quoted(name)), code);
    curl_off_t length = -1;
    curl_easy_getinfo(easy().Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0)
        return std::nullopt;
    return qint64(length);
}

void FtpClient::Download(const QString& name, const QString& localPath, const FtpProgress& progress)
{
    // curl would stop reading at the announced size and call a download that
    // the server made longer complete; the size is asked here and enforced in
    // writeToFile instead. A size beyond the limit, or an empty file where
    // none is wanted, is refused before a byte travels or a file is made.
    const qint64 announced = Size(name).value_or(-1);
    if (announced > m_settings.maxDownloadSize) {
        refuse(name,
            QStringLiteral("el servidor anuncia %1 bytes, más de los %2 que se admiten")
                .arg(announced)
                .arg(m_settings.maxDownloadSize),
            CURLE_FILESIZE_EXCEEDED);
    }
    if (announced == 0 && !m_settings.acceptEmpty)
        refuse(name, QStringLiteral("el servidor anuncia un archivo vacío"), CURLE_PARTIAL_FILE);

    QSaveFile file(localPath);
    // The temporary file must be renamed, never copied, into place.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a failed write carries the system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw ENetError(
            QStringLiteral("No pudo escribirse en %1: %2").arg(localPath, SystemReason(file.errorString())), 0, 0);

    DownloadState state;
    state.easy = &easy();
    state.file = &file;
    state.progress = &progress;
    state.wait = &m_wait;
    state.announced = announced;
    state.total = announced;
    state.limit = m_settings.maxDownloadSize;

    prepare(urlFor(m_dir, name));
    CURL* h = easy().Handle();
    curl_easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);

    const CURLcode code = easy().Perform(); // an exception leaves with the QSaveFile discarded
    if (state.cancelled)
        Abort();
    // A byte too many fails the download whenever it comes: also after
    // exactly the announced bytes, which alone would look complete.
    if (state.overrun && state.announced < 0) {
        refuse(name,
            QStringLiteral("el servidor no anunció su tamaño y envía más de %1 bytes").arg(state.limit),
            CURLE_FILESIZE_EXCEEDED);
    }
    if (state.overrun) {
        refuse(name, QStringLiteral("el servidor envía más de los %1 bytes anunciados").arg(state.announced),
            CURLE_WRITE_ERROR);
    }
    if (code != CURLE_OK)
        fail(QStringLiteral("No se pudo descargar %1").arg(quoted(name)), code);
    if (state.announced >= 0 && state.received != state.announced) {
        refuse(name,
            QStringLiteral("el servidor envió %1 de los %2 bytes anunciados")
                .arg(state.received)
                .arg(state.announced),
            CURLE_PARTIAL_FILE);
    }
    if (state.received == 0 && !m_settings.acceptEmpty)
        refuse(name, QStringLiteral("el servidor envió un archivo vacío"), CURLE_PARTIAL_FILE);

    // The last progress call may come before the last bytes: end on the full
    // count. A cancellation there still keeps the file out of place.
    if (progress && state.reported != state.received && !progress(state.received, state.total >= 0 ? state.total : -1))
        Abort();
    if (!file.commit())
        throw ENetError(
            QStringLiteral("No pudo escribirse en %1: %2").arg(localPath, SystemReason(file.errorString())), 0, 0);
}
