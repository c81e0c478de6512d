/*
 * Binds editor widgets to named fields of one dataset through a list of links, each holding an
 * editor, its kind and its field name. Dataset signals reload every editor through Load and
 * loadOne, and user signals go through userChanged into write, which converts the editor's content
 * and stores it in the field. Two flags stop these paths feeding each other: m_loading makes
 * userChanged ignore the signals that loading raises, and m_writer keeps the editor being written
 * from being reloaded. A link whose text cannot yet be converted stays pending until a later
 * write, editingFinished or UpdateRecord stores it.
 */
#include "DataBinder.h"

#include "DataSet.h"
#include "FormatSettings.h"
#include "Guarded.h"
#include "NumberEdit.h"
#include "TextLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <cmath>

namespace {

// Only string and memo fields count as text: they get the encoding limit, and a line editor stores
// their text unconverted.
bool isTextField(const TField& f)
{
    return f.DataType() == TFieldType::ftString || f.DataType() == TFieldType::ftMemo;
}

// The text an edit shows for a value: numbers and dates in the app's formats.
QString editText(const TField& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (f.DataType()) {
    // A BCD value is a scaled integer; any '.' in its text becomes the decimal separator from
    // FormatSettings.
    case TFieldType::ftBCD:
        return ScaledToString(v.toLongLong(), f.Scale()).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    case TFieldType::ftFloat:
        return FloatToStr(v.toDouble());
    case TFieldType::ftDate:
        return DateToStr(v.toDate());
    case TFieldType::ftTime:
        return TimeToStr(v.toTime());
    case TFieldType::ftDateTime:
        return DateTimeToStr(v.toDateTime());
    default:
        return v.toString();
    }
}

double asDouble(const TField& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    // For example, a stored 12345 with scale 2 gives 12345 / 10^2 = 123.45; NULL gives 0.
    if (f.DataType() == TFieldType::ftBCD)
        return static_cast<double>(v.toLongLong()) / std::pow(10.0, f.Scale());
    return v.toDouble();
}

} // namespace

TDataBinder::TDataBinder(QObject* parent)
    : QObject(parent)
{
}

TDataBinder::~TDataBinder() = default;

void TDataBinder::SetDataSet(TDataSet* dataSet)
{
    // Dropping the old dataset's connections first means its signals no longer reload this binder;
    // Load runs even for a null dataset so that every editor empties.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        auto reload = [this] { Load(); };
        m_connections << connect(dataSet, &TDataSet::opened, this, reload);
        m_connections << connect(dataSet, &TDataSet::closed, this, reload);
        m_connections << connect(dataSet, &TDataSet::currentChanged, this, reload);
        // Entering edit mode changes no value; keep what the user is typing.
        m_connections << connect(dataSet, &TDataSet::stateChanged, this, [this] {
            if (m_dataSet && m_dataSet->State() != TDataSetState::dsEdit)
                Load();
            else
                applyReadOnly();
        });
        m_connections << connect(dataSet, &TDataSet::dataChanged, this, reload);
        // Changes to other rows leave the editors alone.
        m_connections << connect(dataSet, &TDataSet::rowChanged, this, [this](int row) {
            if (m_dataSet && row == m_dataSet->CurrentRow())
                Load();
        });
        m_connections << connect(dataSet, &TDataSet::fieldChanged, this, &TDataBinder::fieldChanged);
    }
    Load();
}

TDataBinder::Link* TDataBinder::add(QWidget* editor, Kind kind, const QString& fieldName)
{
    // Unbinding first keeps at most one link per editor.
    Unbind(editor);
    m_links.append(Link{editor, kind, fieldName, {}, {}, false});
    connect(editor, &QObject::destroyed, this, [this, editor] {
        // This removes the destroyed editor's link and any link whose guarded pointer is already
        // null.
        for (int i = m_links.size() - 1; i >= 0; --i)
            if (!m_links[i].editor || m_links[i].editor == editor)
                m_links.removeAt(i);
    });
    // The pointer into m_links is only good until the list next changes, so callers use it at
    // once.
    return &m_links.last();
}

std::function<TextEncoding()> TDataBinder::textEncoding(const QString& fieldName) const
{
    // A text field takes what its dataset's connection carries; other
    // fields take any character (a text that is no number or date is
    // refused as such).
    return [self = QPointer<const TDataBinder>(this), fieldName]() {
        // The guarded pointer lets the limiter outlive the binder, and the encoding is read on
        // each call, so it follows SetDataSet.
        TDataSet* ds = self ? self->m_dataSet.data() : nullptr;
        const TField* f = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
        return f && isTextField(*f) ? ds->Encoding() : TextEncoding::Utf8;
    };
}

void TDataBinder::Bind(QLineEdit* editor, const QString& fieldName)
{
    add(editor, Kind::Line, fieldName);
    // Before the binder's own handler, so that only what can be stored is written.
    LimitarCaracteres(editor, textEncoding(fieldName));
    // textEdited fires only for user typing, not for the setText done by loadOne.
    connect(editor, &QLineEdit::textEdited, this, [this, editor] { userChanged(editor); });
    connect(editor, &QLineEdit::editingFinished, this, [this, editor] {
        Link* l = find(editor);
        if (l && l->pending)
            RunGuarded([&] { write(*l); });
    });
    loadOne(m_links.last());
    applyReadOnly();
}

void TDataBinder::Bind(QSpinBox* editor, const QString& fieldName)
{
    add(editor, Kind::Spin, fieldName);
    connect(editor, &QSpinBox::valueChanged, this, [this, editor] { userChanged(editor); });
    loadOne(m_links.last());
    applyReadOnly();
}

void TDataBinder::Bind(QDoubleSpinBox* editor, const QString& fieldName)
{
    add(editor, Kind::DoubleSpin, fieldName);
    connect(editor, &QDoubleSpinBox::valueChanged, this, [this, editor] { userChanged(editor); });
    loadOne(m_links.last());
    applyReadOnly();
}

void TDataBinder::Bind(QDateEdit* editor, const QString& fieldName)
{
    add(editor, Kind::Date, fieldName);
    if (editor->specialValueText().isEmpty())
        editor->setSpecialValueText(QStringLiteral(" "));
    connect(editor, &QDateEdit::dateChanged, this, [this, editor] { userChanged(editor); });
    loadOne(m_links.last());
    applyReadOnly();
}

void TDataBinder::Bind(QCheckBox* editor, const QString& fieldName, const QString& checked, const QString& unchecked)
{
    Link* l = add(editor, Kind::Check, fieldName);
    l->checked = checked;
    l->unchecked = unchecked;
    // clicked, unlike toggled, is not emitted by the setChecked in loadOne.
    connect(editor, &QCheckBox::clicked, this, [this, editor] { userChanged(editor); });
    loadOne(m_links.last());
    applyReadOnly();
}

void TDataBinder::Bind(QComboBox* editor, const QString& fieldName)
{
    add(editor, Kind::Combo, fieldName);
    // activated comes only from a user's choice, not from setCurrentIndex.
    connect(editor, &QComboBox::activated, this, [this, editor] { userChanged(editor); });
    loadOne(m_links.last());
    applyReadOnly();
}

void TDataBinder::Bind(QPlainTextEdit* editor, const QString& fieldName)
{
    add(editor, Kind::Plain, fieldName);
    LimitarCaracteres(editor, textEncoding(fieldName));
    // textChanged also fires on setPlainText; m_loading filters those.
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] { userChanged(editor); });
    loadOne(m_links.last());
    applyReadOnly();
}

void TDataBinder::Unbind(QWidget* editor)
{
    for (int i = m_links.size() - 1; i >= 0; --i) {
        if (m_links[i].editor == editor) {
            // This cuts every connection from the editor to the binder, including its destroyed
            // handler.
            disconnect(editor, nullptr, this, nullptr);
            m_links.removeAt(i);
        }
    }
}

TDataBinder::Link* TDataBinder::find(QWidget* editor)
{
    for (Link& l : m_links)
        if (l.editor == editor)
            return &l;
    return nullptr;
}

void TDataBinder::SetReadOnly(bool on)
{
    m_readOnly = on;
    applyReadOnly();
}

bool TDataBinder::editable() const
{
    TDataSet* ds = m_dataSet;
    // Editing needs all four: the binder not read-only, a dataset, the dataset active, and
    // CanModify true.
    return !m_readOnly && ds && ds->Active() && ds->CanModify();
}

void TDataBinder::applyReadOnly()
{
    const bool ro = !editable();
    for (Link& l : m_links) {
        QWidget* w = l.editor;
        if (!w)
            continue;
        switch (l.kind) {
        case Kind::Line:
            static_cast<QLineEdit*>(w)->setReadOnly(ro);
            break;
        case Kind::Spin:
        case Kind::DoubleSpin:
        case Kind::Date:
            // These three kinds share QAbstractSpinBox's read-only mode.
            static_cast<QAbstractSpinBox*>(w)->setReadOnly(ro);
            break;
        case Kind::Plain:
            static_cast<QPlainTextEdit*>(w)->setReadOnly(ro);
            break;
        case Kind::Check:
        case Kind::Combo:
            // Check boxes and combo boxes have no read-only mode, so they are disabled instead.
            w->setEnabled(!ro);
            break;
        }
    }
}

void TDataBinder::Load()
{
    applyReadOnly();
    for (Link& l : m_links) {
        // The editor whose value is being written keeps its text and its pending flag; every other
        // editor drops its pending text.
        if (l.editor && l.editor == m_writer)
            continue;
        l.pending = false;
        loadOne(l);
    }
}

void TDataBinder::fieldChanged(int field)
{
    TDataSet* ds = m_dataSet;
    // Indexes outside 0..FieldCount-1 are ignored; names match without regard to case.
    if (!ds || field < 0 || field >= ds->FieldCount())
        return;
    const QString& name = ds->Fields(field).FieldName();
    for (Link& l : m_links)
        if (l.field.compare(name, Qt::CaseInsensitive) == 0)
            loadOne(l);
}

void TDataBinder::loadOne(Link& link)
{
    QWidget* w = link.editor;
    // The editor being written keeps what the user typed.
    if (!w || w == m_writer)
        return;
    TDataSet* ds = m_dataSet;
    const TField* f = ds && ds->Active() ? ds->FindField(link.field) : nullptr;
    // While browsing an empty dataset there is no record, so editors show empty; in other states a
    // record exists even when the dataset is empty.
    const bool hasRecord = ds && ds->Active()
        && (ds->State() != TDataSetState::dsBrowse || !ds->IsEmpty());
    const QVariant v = f && hasRecord ? f->Value() : QVariant();
    // While this is set, userChanged ignores the signals raised by setText, setValue and the like.
    m_loading = true;
    switch (link.kind) {
    case Kind::Line: {
        auto* e = static_cast<QLineEdit*>(w);
        const QString text = f ? editText(*f, v) : QString();
        if (e->text() != text)
            e->setText(text);
        break;
    }
    case Kind::Spin:
        // NULL, or no field or record, shows as 0.
        static_cast<QSpinBox*>(w)->setValue(v.isValid() ? v.toInt() : 0);
        break;
    case Kind::DoubleSpin:
        static_cast<QDoubleSpinBox*>(w)->setValue(f ? asDouble(*f, v) : 0.0);
        break;
    case Kind::Date: {
        auto* e = static_cast<QDateEdit*>(w);
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        e->setDate(d.isValid() ? d : e->minimumDate());
        break;
    }
    case Kind::Check:
        // The box is ticked only when the field's text equals link.checked, for example "S"; any
        // other value unticks it.
        static_cast<QCheckBox*>(w)->setChecked(v.isValid() && v.toString() == link.checked);
        break;
    case Kind::Combo: {
        auto* e = static_cast<QComboBox*>(w);
        // The lookup tries item data equal to the value, then item data equal to its text, then
        // item text; -1 leaves nothing selected.
        int i = -1;
        if (v.isValid()) {
            i = e->findData(v);
            if (i < 0)
                i = e->findData(v.toString());
            if (i < 0)
                i = e->findText(v.toString());
        }
        e->setCurrentIndex(i);
        break;
    }
    case Kind::Plain: {
        auto* e = static_cast<QPlainTextEdit*>(w);
        const QString text = v.toString();
        if (e->toPlainText() != text)
            e->setPlainText(text);
        break;
    }
    }
    m_loading = false;
}

void TDataBinder::userChanged(QWidget* editor)
{
    // This skips signals raised by loading and by the editor currently being written.
    if (m_loading || (m_writer && m_writer == editor))
        return;
    Link* l = find(editor);
    if (!l || !editable())
        return;
    // The flag is set before writing, so a failed write leaves the link pending; write clears it
    // only on success.
    l->pending = true;
    try {
        write(*l);
    } catch (const EConvertError&) {
        // Half-typed: written when it becomes valid or by UpdateRecord.
    } catch (...) {
        // Other failures go to the application's handler, and the link stays pending.
        Application().HandleCurrentException();
    }
}

void TDataBinder::write(Link& link)
{
    QWidget* w = link.editor;
    TDataSet* ds = m_dataSet;
    if (!w || !ds || !ds->Active()) {
        // Nothing can be written without an active dataset, so the pending text is dropped.
        link.pending = false;
        return;
    }
    TField& f = ds->FieldByName(link.field);
    // Work out the value first: a text that is no value leaves the record alone.
    QVariant value;
    bool clear = false;
    switch (link.kind) {
    case Kind::Line: {
        const QString text = static_cast<QLineEdit*>(w)->text();
        // Text fields take the text as is. For other fields a blank text stores NULL, a date goes
        // through StrToDate, a float must pass ReadTypedNumber, and any other type is checked by
        // ToCanonical before the text itself is stored.
        if (isTextField(f))
            value = text;
        else if (text.trimmed().isEmpty())
            clear = true;
        else if (f.DataType() == TFieldType::ftDate)
            value = StrToDate(text);
        else if (f.DataType() == TFieldType::ftFloat) {
            double number = 0;
            if (!ReadTypedNumber(text, number))
                throw EConvertError(QStringLiteral("El valor ingresado no es un número válido."));
            value = number;
        }
        else {
            TField::ToCanonical(f.Def(), text);  // throws for a text that is no value
            value = text;
        }
        break;
    }
    case Kind::Spin:
        value = static_cast<QSpinBox*>(w)->value();
        break;
    case Kind::DoubleSpin:
        value = static_cast<QDoubleSpinBox*>(w)->value();
        break;
    case Kind::Date: {
        auto* e = static_cast<QDateEdit*>(w);
        // The minimum date with a special text means NULL, mirroring loadOne.
        if (e->date() == e->minimumDate() && !e->specialValueText().isEmpty())
            clear = true;
        else
            value = e->date();
        break;
    }
    case Kind::Check:
        value = static_cast<QCheckBox*>(w)->isChecked() ? link.checked : link.unchecked;
        break;
    case Kind::Combo: {
        auto* e = static_cast<QComboBox*>(w);
        // A combo box with nothing selected stores NULL.
        if (e->currentIndex() < 0)
            clear = true;
        else if (e->currentData().isValid())
            value = e->currentData();
        else
            value = e->currentText();
        break;
    }
    case Kind::Plain:
        value = static_cast<QPlainTextEdit*>(w)->toPlainText();
        break;
    }
    // m_writer is saved and restored rather than cleared, so nested writes give the outer editor
    // back; on failure it is restored and the error rethrown with the link still pending.
    QPointer<QWidget> previous = m_writer;
    m_writer = w;
    try {
        // A browsing dataset is put into edit mode before the value goes in.
        if (ds->State() == TDataSetState::dsBrowse)
            ds->Edit();
        if (clear)
            f.Clear();
        else
            f.SetValue(value);
    } catch (...) {
        m_writer = previous;
        throw;
    }
    m_writer = previous;
    link.pending = false;
}

void TDataBinder::UpdateRecord()
{
    // The first write that throws stops the loop, and the links after it stay pending.
    for (Link& l : m_links)
        if (l.pending)
            write(l);
}

QWidget* TDataBinder::FirstMissingRequired() const
{
    TDataSet* ds = m_dataSet;
    if (!ds || !ds->Active())
        return nullptr;
    for (const Link& l : m_links) {
        const TField* f = ds->FindField(l.field);
        if (!l.editor || !f || !f->Required())
            continue;
        const QVariant v = f->Value();
        // A value is missing when it is invalid or is an empty string; a string of blanks counts
        // as a value.
        if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            return l.editor;
    }
    return nullptr;
}

bool TDataBinder::HasPending() const
{
    // This is true when any link still holds a text that write has not yet stored.
    for (const Link& l : m_links)
        if (l.pending)
            return true;
    return false;
}
