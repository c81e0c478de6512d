/*
 * Swaps itself in as the message service while it lives and puts the previous service back when
 * destroyed; every box is recorded before it is answered.
 */
#include "MessageRecorder.h"

#include <stdexcept>

MessageRecorder::MessageRecorder() : m_previous(SetMessageService(this)) {}

MessageRecorder::~MessageRecorder()
{
    SetMessageService(m_previous);
}

int MessageRecorder::Show(const MessageRequest& request)
{
    m_shown.push_back(request);
    // With the script used up, the box is answered as an unattended user would, by the request's
    // escape button.
    if (m_script.empty())
        return MessageDlgButtonResult(request.escapeButton);
    const int answer = m_script.front();
    m_script.pop_front();
    return answer;
}

QStringList MessageRecorder::Texts() const
{
    QStringList texts;
    for (const MessageRequest& r : m_shown)
        texts << r.text;
    return texts;
}

const MessageRequest& MessageRecorder::Last() const
{
    if (m_shown.empty())
        throw std::logic_error("no message box was shown");
    return m_shown.back();
}
