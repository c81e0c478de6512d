#pragma once

// Building input messages and reading output messages of the Firebird OO
// API. Internal to the data layer.

#include "FbApi.h"
#include "Field.h"
#include "IBParams.h"
#include "RowStore.h"
#include "TextCodec.h"

#include <vector>

class TIBDatabase;

namespace ibmsg {

struct InputMessage {
    fbapi::Ref<Firebird::IMessageMetadata> meta;
    std::vector<unsigned char> buffer;
    Firebird::IMessageMetadata* metadata() const { return meta.get(); }
    unsigned char* data() { return buffer.empty() ? nullptr : buffer.data(); }
};

// Fills `out` with one value per marker; each value keeps its own type and
// the engine converts it to the described one. Text goes in the connection's
// encoding (refused when it cannot be held); text for a blob marker is written
// to a new blob first.
void BuildInput(TIBDatabase& db, Firebird::ITransaction* tra, Firebird::IMessageMetadata* described,
                const std::vector<BindValue>& values, const QStringList& names, InputMessage& out);

struct Column {
    QString name;
    QString relation;
    unsigned sqlType = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    bool nullable = true;
    TFieldType fieldType = TFieldType::ftUnknown;
};

std::vector<Column> DescribeColumns(Firebird::IMessageMetadata* meta);
TFieldDef FieldDefOf(const Column& c);

// One value of an output message in the canonical form of its field type.
QVariant ReadValue(const Column& c, const unsigned char* msg, Firebird::IAttachment* att,
                   Firebird::ITransaction* tra, TextEncoding enc);

// Packs one fetched message into a compact row of `layout`. With deferBlobs,
// a blob column keeps its blob id as a reference (RowLayout) instead of
// being read.
QByteArray PackRow(const std::vector<Column>& cols, const RowLayout& layout, const unsigned char* msg,
                   Firebird::IAttachment* att, Firebird::ITransaction* tra, std::vector<QByteArray>& scratch,
                   bool deferBlobs = false);

// The whole content of a blob, by the id of a reference that PackRow kept
// (its 8 bytes). Throws the engine's error.
QByteArray ReadBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const QByteArray& ref);

BindValue BindFromField(const TFieldDef& def, const QVariant& canonical);

}  // namespace ibmsg
