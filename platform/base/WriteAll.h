#pragma once

#include <QIODevice>
#include <QString>

// Writes all of data to the device and answers an empty text, or the reason
// it could not. A file device answers a short count without any error text
// when the disk fills up half-way; writing the rest again fails with the
// system's own reason ("No space left on device"), which is what the user
// needs to read (in the words SystemReason gives).
inline QString WriteAll(QIODevice& device, const char* data, qint64 length)
{
    while (length > 0) {
        const qint64 written = device.write(data, length);
        if (written <= 0)
            return device.errorString();
        data += written;
        length -= written;
    }
    return {};
}
