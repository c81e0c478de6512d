/*
 * Wraps the Firebird OO API entry points and its error handling. master(), util() and provider()
 * each fetch their interface once, on first use, and keep it in a function-local static; util()
 * and provider() are reached through master(). Status owns a status object taken from the master
 * and disposes of it on destruction. check() throws the error that errorFromStatus builds by
 * copying codes and strings out of the error vector and formatting the message text. The remaining
 * functions convert Firebird's day counts and tenth-of-millisecond counts to and from Qt dates and
 * times.
 */
#include "FbApi.h"

#include "IBError.h"

#include <QDate>
#include <QTime>
#include <ibase.h>


namespace fbapi {

Firebird::IMaster* master() {
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider* provider() {
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

Status::Status() : Firebird::CheckStatusWrapper(master()->getStatus()) {}

Status::~Status() { status->dispose(); }

bool Status::failed() const {
    // Only the errors bit counts, so warnings left in the status never make failed() true.
    return (const_cast<Status*>(this)->getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

void Status::check() {
    if (failed()) throwStatus(this);
}

void throwStatus(Firebird::IStatus* status) { throw errorFromStatus(status); }

EIBInterBaseError errorFromStatus(Firebird::IStatus* status) {
    // The vector is a run of tags, each followed by its arguments, and it ends with isc_arg_end; a
    // null vector yields no codes and no strings.
    const intptr_t* v = status->getErrors();
    QStringList strings;
    QList<qint64> codes;
    // Walk the vector once and copy every piece out: the status object (and
    // the strings it points to) may be reused by the very next call.
    for (const intptr_t* p = v; p && *p != isc_arg_end;) {
        const intptr_t tag = *p++;
        switch (tag) {
        case isc_arg_gds:
            codes.append(static_cast<qint64>(*p++));
            break;
        case isc_arg_string:
        // Interpreted text and SQL state each consume one pointer argument, but only plain
        // isc_arg_string text is kept in the strings list.
        case isc_arg_interpreted:
        case isc_arg_sql_state: {
            const char* s = reinterpret_cast<const char*>(*p++);
            if (tag == isc_arg_string) strings.append(QString::fromLatin1(s));
            break;
        }
        case isc_arg_cstring: {
            // A counted string takes two arguments, the length and then the pointer, so the text
            // need not be zero-terminated.
            const intptr_t len = *p++;
            const char* s = reinterpret_cast<const char*>(*p++);
            strings.append(QString::fromLatin1(s, static_cast<qsizetype>(len)));
            break;
        }
        default:
            ++p;  // numbers and OS codes: one argument
            break;
        }
    }
    char buffer[2048];
    // formatStatus returns the number of characters it wrote, and that count bounds the text read
    // back from the buffer.
    const unsigned n = util()->formatStatus(buffer, sizeof buffer, status);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(n)).trimmed();
    static_assert(sizeof(ISC_STATUS) == sizeof(intptr_t));
    // The static_assert guarantees that the reinterpret_cast reads the vector with the same
    // element width when isc_sqlcode derives the SQL code.
    const int sqlCode = static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v)));
    // When the vector holds no gds code, the primary code is 0.
    const qint64 first = codes.isEmpty() ? 0 : codes.first();
    return EIBInterBaseError(text, sqlCode, first, strings, codes);
}

// Firebird counts days from 17 November 1858 (the modified Julian day).
static constexpr qint64 kIscDateOffset = 2400001;

// For example, 1 January 2000 has Julian day 2451545, so Firebird stores it as 51544.
QDate dateFromIsc(int iscDate) { return QDate::fromJulianDay(iscDate + kIscDateOffset); }

int iscFromDate(const QDate& d) { return static_cast<int>(d.toJulianDay() - kIscDateOffset); }

// Times are tenths of milliseconds since midnight.
QTime timeFromIsc(unsigned iscTime) {
    // Integer division drops the sub-millisecond digit: 123456789 becomes 12345678 ms, which is
    // 03:25:45.678.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(iscTime / 10));
}

// The inverse always leaves the tenth-of-millisecond digit at 0.
unsigned iscFromTime(const QTime& t) { return static_cast<unsigned>(t.msecsSinceStartOfDay()) * 10u; }

}  // namespace fbapi
