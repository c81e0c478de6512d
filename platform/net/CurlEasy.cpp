#include "CurlEasy.h"

#include <mutex>
#include <new>

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlEasy::CurlEasy()
{
    initCurlOnce();
    m_handle = curl_easy_init();
    if (!m_handle)
        throw std::bad_alloc();
    m_errorBuffer[0] = '\0';
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy name switches proxies off, also those of *_proxy variables.
    curl_easy_setopt(m_handle, CURLOPT_PROXY, "");
    curl_easy_setopt(m_handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(m_handle, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
}

CurlEasy::~CurlEasy()
{
    curl_easy_cleanup(m_handle);
}

CURLcode CurlEasy::Perform()
{
    m_errorBuffer[0] = '\0';
    m_pending = nullptr;
    const CURLcode code = curl_easy_perform(m_handle);
    if (m_pending) {
        std::exception_ptr pending = std::move(m_pending);
        m_pending = nullptr;
        std::rethrow_exception(pending);
    }
    return code;
}

QString CurlEasy::ErrorText(CURLcode code) const
{
    if (m_errorBuffer[0] != '\0')
        return QString::fromUtf8(m_errorBuffer).trimmed();
    return QString::fromUtf8(curl_easy_strerror(code));
}

long CurlEasy::ResponseCode() const
{
    long response = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &response);
    return response;
}
