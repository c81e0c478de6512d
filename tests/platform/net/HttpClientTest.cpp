/*
 * Exercises HttpClient's Post and Get against a LoopbackHttpServer that serves queued replies and
 * records each request it receives, so each test checks both what the client returns and what
 * reached the server. When no HTTP answer arrives, the client is expected to throw ENetError
 * carrying the libcurl code and a message in the program's own words. A wait callback that returns
 * false is expected to end a call with EAbort. Each case builds its own server, so one case's
 * requests never appear in another's record.
 */
#include "HttpClient.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

namespace {

TEST(HttpClientTest, AnyStatusComesBackWithItsBody)
{
    // Statuses 200, 500 and 404 are all expected to come back as responses rather than errors,
    // each with its body unchanged, the empty one included.
    struct Case {
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {200, "<Envelope>ok</Envelope>"},
        {500, "<Envelope><Fault>no</Fault></Envelope>"},
        {404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        LoopbackHttpServer server;
        server.Enqueue({c.status, c.body, {{"Content-Type", "text/xml; charset=utf-8"}}});

        // The request holds a non-ASCII character, so the body check below proves the bytes go out
        // exactly as given.
        const QByteArray request = "<Envelope>pedido ñ</Envelope>";
        const HttpResponse response = HttpClient::Post(server.Url(QStringLiteral("/soap/IwsKVZ")), request,
            {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "\"urn:x#Op\""}});

        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        // Looked up in lower case though the server sent it capitalised, so header lookup is
        // expected to ignore case.
        EXPECT_EQ(response.Header("content-type"), QByteArray("text/xml; charset=utf-8"));

        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, QByteArray("POST"));
        EXPECT_EQ(requests[0].target, QByteArray("/soap/IwsKVZ"));
        EXPECT_EQ(requests[0].body, request);
        EXPECT_EQ(requests[0].Header("SOAPAction"), QByteArray("\"urn:x#Op\""));
    }
}

TEST(HttpClientTest, GetAsksForTheDocumentWithoutABody)
{
    LoopbackHttpServer server;
    server.Enqueue({200, "<definitions/>", {{"Content-Type", "text/xml"}}});
    const HttpResponse response = HttpClient::Get(server.Url(QStringLiteral("/wsdl/IwsKVZ")));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, QByteArray("<definitions/>"));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, QByteArray("GET"));
    EXPECT_EQ(requests[0].target, QByteArray("/wsdl/IwsKVZ"));
    // A GET must put no body on the wire.
    EXPECT_TRUE(requests[0].body.isEmpty());
}

TEST(HttpClientTest, NoResponseThrows)
{
    // One-second time-outs keep both failure cases short.
    const HttpTimeouts quick{std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)};
    {
        SCOPED_TRACE("refused");
        try {
            // UnusedLoopbackPort gives a port nobody listens on, so the connection is refused at
            // once rather than timing out.
            HttpClient::Post(QStringLiteral("http://127.0.0.1:%1/").arg(UnusedLoopbackPort()), "x", {}, quick);
            ADD_FAILURE() << "no error";
        } catch (const ENetError& error) {
            EXPECT_EQ(error.CurlCode(), CURLE_COULDNT_CONNECT);
            // Zero means no HTTP status was ever received.
            EXPECT_EQ(error.ResponseCode(), 0);
            // In the program's words, not libcurl's.
            EXPECT_TRUE(error.Message().endsWith(QStringLiteral(": el servidor no acepta la conexión"))) << error.what();
        }
    }
    {
        SCOPED_TRACE("stalled");
        LoopbackHttpServer server;
        LoopbackHttpServer::Reply stall;
        // A stalling reply takes the request and then never answers, so only the time-out can end
        // the call.
        stall.stall = true;
        server.Enqueue(stall);
        try {
            HttpClient::Post(server.Url(), "x", {}, quick);
            ADD_FAILURE() << "no error";
        } catch (const ENetError& error) {
            EXPECT_EQ(error.CurlCode(), CURLE_OPERATION_TIMEDOUT);
            EXPECT_EQ(error.Message(), QStringLiteral("No se pudo enviar la petición a %1: el servidor no respondió a tiempo")
                                           .arg(server.Url()));
        }
        // The request did reach the server, so the time-out fired while waiting for the answer,
        // not while connecting.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

// The wait call runs while the call waits, on a peer that never answers or
// never says a word, and ends it at once when it says so; with time-outs far
// away, only the wait call can end these.
TEST(HttpClientTest, TheWaitCallEndsTheWait)
{
    const HttpTimeouts patient{std::chrono::minutes(5), std::chrono::minutes(5)};
    LoopbackHttpServer server;
    LoopbackHttpServer::Reply stall;
    stall.stall = true;
    server.Enqueue(stall);
    SilentTcpServer silent;
    for (const QString& url : {server.Url(), QStringLiteral("http://127.0.0.1:%1/").arg(silent.Port())}) {
        SCOPED_TRACE(url.toStdString());
        int calls = 0;
        // The callback returns true on calls 1 to 19 and false on the 20th, so exactly 20 calls
        // and an EAbort are expected; more calls would mean the client kept waiting after being
        // told to stop.
        EXPECT_THROW(HttpClient::Post(url, "x", {}, patient, 0, [&] { return ++calls < 20; }), EAbort);
        EXPECT_EQ(calls, 20);
    }
}

TEST(HttpClientTest, ProxyVariablesAreIgnored)
{
    LoopbackHttpServer server;
    server.Enqueue({200, "direct", {}});
    // isNull tells an unset variable from one set to an empty value, so the old state can be
    // restored exactly.
    const QByteArray saved = qgetenv("http_proxy");
    // The proxy points at a port nobody listens on, so a request sent through it would fail
    // instead of returning the server's body.
    qputenv("http_proxy", QByteArray("http://127.0.0.1:%1").replace("%1", QByteArray::number(UnusedLoopbackPort())));
    const HttpResponse response = HttpClient::Post(server.Url(), "x");
    // Restored before any check runs, so a failing expectation does not leave the variable
    // changed.
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
    EXPECT_EQ(response.body, QByteArray("direct"));
}

} // namespace
