#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

// Root of the program's own exceptions: a message that error boxes show as it
// stands. Everything the programs throw on purpose derives from it.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The silent abort: ends the current user action without any message. Every
// handler boundary swallows it; nothing reports it.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A text that is not a valid number or date where one was required.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] inline void Abort() { throw EAbort(); }
