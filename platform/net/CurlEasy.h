#pragma once

#include <QString>

#include <curl/curl.h>

#include <exception>

// One libcurl easy handle with the settings every call of the program shares:
// no proxy (neither configured nor from the environment), IPv4 only, no
// signals (time-outs must not use SIGALRM on the window thread) and an error
// buffer for readable failure texts.
//
// Callbacks run inside libcurl's C code, so they must not throw: they store
// the exception with Capture() and return their abort value; Perform() then
// rethrows it once libcurl has unwound.
class CurlEasy {
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* Handle() const { return m_handle; }

    // Runs the transfer; rethrows an exception captured by a callback,
    // otherwise returns libcurl's result. The progress callback, when one is
    // set, comes every few hundredths of a second also while the peer is
    // silent (connecting, waiting for a reply), so that the window thread
    // can keep its windows painted and end any wait at once. Connections
    // stay open for the next Perform() of this handle.
    CURLcode Perform();
    // The reason of a failure in the words of the program's messages.
    static QString Reason(CURLcode code);
    // libcurl's own text of the last Perform()'s failure, for the log.
    QString ErrorText(CURLcode code) const;
    long ResponseCode() const;

    void Capture(std::exception_ptr error) { m_pending = std::move(error); }

private:
    CURLcode drive();

    CURL* m_handle;
    // Keeps the connections between calls.
    CURLM* m_multi;
    char m_errorBuffer[CURL_ERROR_SIZE];
    std::exception_ptr m_pending;
};
