/*
 * Runs each transfer of one libcurl easy handle through a private multi handle, so the transfer
 * advances in short polling steps instead of one blocking call. The constructor makes both handles
 * and sets the shared options. Perform clears the error buffer and any captured exception, then
 * drive adds the handle, alternates perform and poll until nothing runs, takes the handle's result
 * and removes the handle again. Perform then rethrows a captured exception ahead of that result.
 * Reason and ErrorText turn a result into the user's text and the log's text.
 */
#include "CurlEasy.h"

#include <mutex>
#include <new>

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    // call_once runs libcurl's global setup a single time for the whole program, before the first
    // easy handle is made, even when handles are created from several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl's own wait between two progress calls is a whole second, too long
// for a window that must repaint and take a click; the handle is driven here
// in steps of this length instead.
constexpr int kTickMs = 50;

} // namespace

CurlEasy::CurlEasy()
{
    initCurlOnce();
    m_handle = curl_easy_init();
    m_multi = curl_multi_init();
    // If either handle could not be made, the other is released before bad_alloc is thrown, since
    // a throwing constructor never runs the destructor.
    if (!m_handle || !m_multi) {
        curl_easy_cleanup(m_handle);
        curl_multi_cleanup(m_multi);
        throw std::bad_alloc();
    }
    // An empty buffer makes ErrorText fall back to curl_easy_strerror until libcurl writes a
    // message into it.
    m_errorBuffer[0] = '\0';
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy name switches proxies off, also those of *_proxy variables.
    curl_easy_setopt(m_handle, CURLOPT_PROXY, "");
    // "*" matches every host, so no proxy is used even when one is set through the environment.
    curl_easy_setopt(m_handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(m_handle, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
}

CurlEasy::~CurlEasy()
{
    curl_easy_cleanup(m_handle);
    // Closes the connections kept for the next call.
    curl_multi_cleanup(m_multi);
}

CURLcode CurlEasy::drive()
{
    // The handle belongs to the multi only during this call, so the next Perform can add it again.
    const CURLMcode added = curl_multi_add_handle(m_multi, m_handle);
    if (added != CURLM_OK)
        return added == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
    // Stays a failure if no DONE message for this handle turns up.
    CURLcode result = CURLE_FAILED_INIT;
    for (;;) {
        int running = 0;
        CURLMcode step = curl_multi_perform(m_multi, &running);
        if (step == CURLM_OK && running == 0) {
            int left = 0;
            while (const CURLMsg* message = curl_multi_info_read(m_multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == m_handle)
                    result = message->data.result;
            break;
        }
        if (step == CURLM_OK)
            step = curl_multi_poll(m_multi, nullptr, 0, kTickMs, nullptr);
        if (step != CURLM_OK) {
            // Multi errors have no easy code of their own: out of memory keeps its meaning and
            // every other one becomes CURLE_FAILED_INIT.
            result = step == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
            break;
        }
    }
    // Removing the handle ends the transfer but leaves its connections with the multi handle for
    // the next call.
    curl_multi_remove_handle(m_multi, m_handle);
    return result;
}

CURLcode CurlEasy::Perform()
{
    // Clearing the buffer keeps a previous call's message from being reported for this one.
    m_errorBuffer[0] = '\0';
    m_pending = nullptr;
    const CURLcode code = drive();
    // A captured exception takes precedence over the result code.
    if (m_pending) {
        std::exception_ptr pending = std::move(m_pending);
        m_pending = nullptr;
        std::rethrow_exception(pending);
    }
    return code;
}

QString CurlEasy::Reason(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        // Success has no reason, so the text is null.
        return QString();
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("la dirección del servidor no es válida");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("no se encuentra un servidor con ese nombre");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("el servidor no acepta la conexión");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("el servidor no respondió a tiempo");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("el servidor rechazó el usuario o la contraseña");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("el servidor no da acceso a la carpeta o al archivo");
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return QStringLiteral("el servidor no entrega el archivo");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return QStringLiteral("el servidor respondió algo que no se entiende");
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_PRET_FAILED:
        return QStringLiteral("no se pudo abrir la conexión de datos con el servidor");
    case CURLE_FTP_COULDNT_SET_TYPE:
        return QStringLiteral("el servidor no acepta transferencias binarias");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("el servidor cortó la transferencia antes del final");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("el servidor cerró la conexión sin responder");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return QStringLiteral("se cortó la conexión con el servidor");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("no se pudo guardar lo recibido");
    case CURLE_READ_ERROR:
        return QStringLiteral("no se pudo leer lo que había que enviar");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("no hay memoria suficiente");
    case CURLE_FILESIZE_EXCEEDED:
        return QStringLiteral("el archivo supera el tamaño admitido");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("el servidor redirige la petición demasiadas veces");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("la operación se canceló");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QStringLiteral("no se pudo verificar el certificado del servidor");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
        return QStringLiteral("no se pudo establecer la conexión segura con el servidor");
    default:
        // Anything else is named by its number; the log has libcurl's text.
        return QStringLiteral("falló la comunicación con el servidor (código %1)").arg(int(code));
    }
}

QString CurlEasy::ErrorText(CURLcode code) const
{
    // The buffer holds libcurl's detailed message for the last failed Perform and is trimmed of
    // surrounding blanks; when it is empty the generic text for code is used.
    if (m_errorBuffer[0] != '\0')
        return QString::fromUtf8(m_errorBuffer).trimmed();
    return QString::fromUtf8(curl_easy_strerror(code));
}

long CurlEasy::ResponseCode() const
{
    // Stays 0 when there was no reply or the query fails.
    long response = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &response);
    return response;
}
