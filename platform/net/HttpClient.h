#pragma once

#include "NetError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>

// Header lines as name and value, in the order sent or received.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpTimeouts {
    // Up to an established connection.
    std::chrono::milliseconds connect{15000};
    // The whole call, connection included.
    std::chrono::milliseconds total{60000};
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers; // of the final response only
    QByteArray body;

    // The first header of that name (letter case ignored); empty when missing.
    QByteArray Header(const QByteArray& name) const;
};

// Called on the calling thread every few hundredths of a second while a call
// waits (connecting, sending, waiting for the answer), so the caller can keep
// its windows painted. Return false to end the call at once: it throws EAbort.
using HttpWait = std::function<bool()>;

// Blocking HTTP calls on the calling thread, never through a proxy and
// without following redirects.
class HttpClient {
public:
    // POSTs body to url (http or https) with the given headers and returns
    // whatever the server answered: a status outside 2xx is a response, not
    // an error, so that a caller can read fault bodies. A header with an
    // empty value is not sent and removes the default one of that name.
    // Throws ENetError, with the reason in the program's words (libcurl's
    // own text goes to the log), when no response came (refused or
    // unreachable peer, time-out, broken connection), and when maxBody is
    // above 0 and the response body would be longer than that; EAbort when
    // `wait` ended the call.
    static HttpResponse Post(const QString& url, const QByteArray& body, const HttpHeaders& headers = {},
        const HttpTimeouts& timeouts = {}, qint64 maxBody = 0, const HttpWait& wait = {});
    // GETs url by the same rules (documents such as a service description).
    static HttpResponse Get(const QString& url, const HttpHeaders& headers = {}, const HttpTimeouts& timeouts = {},
        qint64 maxBody = 0, const HttpWait& wait = {});
};
