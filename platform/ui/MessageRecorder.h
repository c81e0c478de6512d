#pragma once

#include "MessageDlg.h"

#include <QStringList>

#include <deque>
#include <vector>

// Stands in for the message boxes while it lives: records every box (kind,
// caption, text, buttons) and answers from a script. A box without a scripted
// answer gets its escape button's result (OK for an OK box, No or Cancel for
// a question), as an unattended user would.
class MessageRecorder : public MessageService {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Queues the answer (mrYes, mrNo, ...) of the next unanswered box.
    void Answer(int result) { m_script.push_back(result); }

    int Show(const MessageRequest& request) override;

    const std::vector<MessageRequest>& Shown() const { return m_shown; }
    QStringList Texts() const;
    // The last box; fails the calling test's expectations when none was shown.
    const MessageRequest& Last() const;
    int PendingAnswers() const { return int(m_script.size()); }
    void Clear() { m_shown.clear(); m_script.clear(); }

private:
    std::vector<MessageRequest> m_shown;
    std::deque<int> m_script;
    MessageService* m_previous;
};
