#pragma once

#include "Exception.h"

// A failed network call: the message names the operation, the peer and the
// reason. CurlCode() is libcurl's result code (0 for a local file error);
// ResponseCode() the last FTP reply code or HTTP status seen, 0 when none.
class ENetError : public Exception {
public:
    ENetError(QString message, int curlCode, long responseCode)
        : Exception(std::move(message)), m_curlCode(curlCode), m_responseCode(responseCode) {}

    int CurlCode() const noexcept { return m_curlCode; }
    long ResponseCode() const noexcept { return m_responseCode; }

private:
    int m_curlCode;
    long m_responseCode;
};
