/*
 * Runs each HTTP call on a fresh CurlEasy handle through one shared perform template. Post and Get
 * only set the method in a lambda, while perform builds the header list, fixes protocols,
 * redirects and time-outs, and wires three callbacks: appendBody collects the body against a size
 * limit, collectHeader keeps the headers of the final response, and callWait hands libcurl's
 * progress ticks to the caller's wait function. After the transfer a cancellation is checked
 * first, then an exceeded size, then any other libcurl failure, so each ends in its own exception.
 */
#include "HttpClient.h"

#include "CurlEasy.h"

#include <memory>

namespace {

// Lets the header list sit in a unique_ptr, so it is freed on every way out of perform, thrown
// exceptions included.
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct BodySink {
    QByteArray* body;
    qint64 max; // 0: no limit
    bool exceeded = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<BodySink*>(target);
    const qint64 n = qint64(size * count);
    // Checked before appending: with max 10 and 8 bytes held, a chunk of 3 is refused whole, so
    // the body never grows past the limit.
    if (sink->max > 0 && sink->body->size() + n > sink->max) {
        sink->exceeded = true;
        return 0; // ends the transfer
    }
    sink->body->append(data, qsizetype(n));
    return size * count;
}

// Shared by perform and callWait; ended records a false answer of the wait, so perform can tell a
// cancellation from any other stopped transfer.
struct WaitState {
    CurlEasy* easy;
    const HttpWait* wait;
    bool ended = false;
};

int callWait(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* state = static_cast<WaitState*>(target);
    // An exception from the wait function must not cross libcurl's C frames; it is handed to
    // Capture on the handle, and the return of 1 stops the transfer.
    try {
        if (!(*state->wait)())
            state->ended = true;
    } catch (...) {
        state->easy->Capture(std::current_exception());
        return 1;
    }
    return state->ended ? 1 : 0;
}

size_t collectHeader(char* data, size_t size, size_t count, void* target)
{
    auto* headers = static_cast<HttpHeaders*>(target);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // Each status line (an interim 100 Continue, then the final one) starts
    // a new header block; only the last block is kept.
    if (line.startsWith("HTTP/"))
        headers->clear();
    // colon > 0 skips the status line, the blank line that ends a block, and a line that starts
    // with ':'.
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        headers->append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return size * count;
}

// The part every call shares: headers, no redirects, time-outs, the response
// collected; `prepare` sets the method on the handle.
template <class Prepare>
HttpResponse perform(const QString& url, const HttpHeaders& headers, const HttpTimeouts& timeouts, qint64 maxBody,
    const HttpWait& wait, Prepare prepare)
{
    CurlEasy easy;
    CURL* h = easy.Handle();
    const QByteArray address = url.toUtf8();

    std::unique_ptr<curl_slist, SlistDeleter> list;
    auto add = [&list](const QByteArray& line) {
        // curl_slist_append returns the list's head, or null on failure with the old list left
        // intact.
        curl_slist* grown = curl_slist_append(list.get(), line.constData());
        if (!grown)
            throw std::bad_alloc();
        (void)list.release();
        list.reset(grown);
    };
    for (const auto& header : headers)
        add(header.second.isEmpty() ? header.first + ':' : header.first + ": " + header.second);
    // Servers that never answer "100 Continue" would cost a pause on large bodies.
    add("Expect:");

    HttpResponse response;
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    // Only http and https are accepted, whatever scheme the URL names.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    prepare(h);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(timeouts.total.count()));
    BodySink sink{&response.body, maxBody};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    // An announced length beyond the limit is refused before any byte.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBody > 0 ? maxBody : 0));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.headers);
    WaitState waiting{&easy, &wait};
    if (wait) {
        // Progress callbacks are off by default in libcurl; they must be enabled for callWait to
        // run.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, callWait);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &waiting);
    }

    const CURLcode code = easy.Perform();
    // Checked first: the transfer that the wait stopped also returns an error code, which would
    // otherwise be reported as a plain failure.
    if (waiting.ended)
        Abort();
    // Both the sink's refusal during the transfer (a write error to libcurl) and libcurl's own
    // refusal of an announced length end in the same size error.
    if (sink.exceeded || code == CURLE_FILESIZE_EXCEEDED)
        throw ENetError(QStringLiteral("La respuesta de %1 supera el tamaño máximo de %2 bytes.")
                            .arg(url, QString::number(maxBody)),
            int(CURLE_FILESIZE_EXCEEDED), easy.ResponseCode());
    if (code != CURLE_OK) {
        const QString message =
            QStringLiteral("No se pudo enviar la petición a %1: %2").arg(url, CurlEasy::Reason(code));
        // libcurl's own words, for whoever looks into the failure.
        qWarning("%s [curl %d: %s]", qPrintable(message), int(code), qPrintable(easy.ErrorText(code)));
        throw ENetError(message, int(code), easy.ResponseCode());
    }
    // Any status, 4xx and 5xx included, comes back as a response.
    response.status = int(easy.ResponseCode());
    return response;
}

} // namespace

QByteArray HttpResponse::Header(const QByteArray& name) const
{
    // Searched in received order, so a repeated header yields its first value.
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

HttpResponse HttpClient::Post(const QString& url, const QByteArray& body, const HttpHeaders& headers,
    const HttpTimeouts& timeouts, qint64 maxBody, const HttpWait& wait)
{
    return perform(url, headers, timeouts, maxBody, wait, [&body](CURL* h) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    });
}

HttpResponse HttpClient::Get(const QString& url, const HttpHeaders& headers, const HttpTimeouts& timeouts,
    qint64 maxBody, const HttpWait& wait)
{
    return perform(
        url, headers, timeouts, maxBody, wait, [](CURL* h) { curl_easy_setopt(h, CURLOPT_HTTPGET, 1L); });
}
