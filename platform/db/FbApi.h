#pragma once

// Thin helpers over the Firebird OO API shared by the data components. Not a
// public interface of the layer: windows never see these types.

#include <firebird/Interface.h>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <type_traits>

class EIBInterBaseError;

namespace fbapi {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// A status object for one call sequence (pass &st to the API); check() turns
// an error left in it into an EIBInterBaseError (copied out at once).
class Status : public Firebird::CheckStatusWrapper {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    bool failed() const;
    // Throws the engine's error when the last call failed.
    void check();
    void clear() { init(); }
};

// Throws EIBInterBaseError built from the status' error vector.
[[noreturn]] void throwStatus(Firebird::IStatus* status);
EIBInterBaseError errorFromStatus(Firebird::IStatus* status);

// Releases a reference-counted interface on scope exit.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) { reset(); m_p = o.m_p; o.m_p = nullptr; }
        return *this;
    }
    void reset(T* p = nullptr) {
        if (m_p) {
            if constexpr (std::is_base_of_v<Firebird::IReferenceCounted, T>) m_p->release();
            else m_p->dispose();
        }
        m_p = p;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T* take() { T* p = m_p; m_p = nullptr; return p; }

private:
    T* m_p = nullptr;
};

// Firebird date/time values <-> Qt.
QDate dateFromIsc(int iscDate);
int iscFromDate(const QDate& d);
QTime timeFromIsc(unsigned iscTime);
unsigned iscFromTime(const QTime& t);

}  // namespace fbapi
