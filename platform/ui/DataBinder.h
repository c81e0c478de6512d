#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;
#include "DataSet.h"

#include <functional>

// Ties editor widgets to fields of one dataset, as data-aware controls do.
//
// Loading: every bound editor shows its field of the current record when the
// dataset opens, scrolls, changes state or a field changes in code (a total
// set by a calculation shows at once). A NULL shows as an empty editor.
//
// Writing: a change the user makes is written to the field straight away,
// putting the dataset in edit mode first when it is browsing. A text that is
// not yet a valid value for its field (a half-typed number or date) stays
// pending; UpdateRecord writes the pending ones and throws the conversion
// error, and the windows call it before they post.
//
// Text editors of text fields take no character that the dataset's
// connection cannot carry (LimitarCaracteres: taken out at once, with a
// message naming the field as the user sees it).
//
// Editors are read-only while the binder is read-only (view and delete
// modes), while the dataset is closed and when it cannot be modified.
// Editors and dataset are not owned; either may go first.
class TDataBinder : public QObject {
    Q_OBJECT
public:
    explicit TDataBinder(QObject* parent = nullptr);
    ~TDataBinder() override;

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return m_dataSet; }

    void Bind(QLineEdit* editor, const QString& fieldName);
    void Bind(QSpinBox* editor, const QString& fieldName);
    void Bind(QDoubleSpinBox* editor, const QString& fieldName);
    // A NULL date shows as the editor's minimum date with a blank text.
    void Bind(QDateEdit* editor, const QString& fieldName);
    // Ticked when the field holds `checked`; ticking writes `checked`,
    // unticking `unchecked`.
    void Bind(QCheckBox* editor, const QString& fieldName,
              const QString& checked = QStringLiteral("S"), const QString& unchecked = QStringLiteral("N"));
    // The item whose data (or, without item data, whose text) equals the
    // field is chosen; choosing an item writes its data (or its text).
    void Bind(QComboBox* editor, const QString& fieldName);
    void Bind(QPlainTextEdit* editor, const QString& fieldName);
    // Forgets an editor.
    void Unbind(QWidget* editor);

    void SetReadOnly(bool on);
    bool ReadOnly() const { return m_readOnly; }

    // Shows the current record in every editor (drops pending texts).
    void Load();
    // Writes every pending editor to its field; throws EConvertError for a
    // text that is no valid value of its field (the editor keeps the text).
    void UpdateRecord();
    // True while some editor holds a text not yet written.
    bool HasPending() const;
    // The first bound editor (in the order bound) whose field must have a
    // value and has none (NULL or an empty text); nullptr when none.
    QWidget* FirstMissingRequired() const;

private:
    enum class Kind { Line, Spin, DoubleSpin, Date, Check, Combo, Plain };
    struct Link {
        QPointer<QWidget> editor;
        Kind kind;
        QString field;
        QString checked;
        QString unchecked;
        bool pending = false;
    };

    Link* add(QWidget* editor, Kind kind, const QString& fieldName);
    void loadOne(Link& link);
    void userChanged(QWidget* editor);
    // Writes the editor's value; throws on a conversion error.
    void write(Link& link);
    bool editable() const;
    void applyReadOnly();
    void fieldChanged(int field);
    Link* find(QWidget* editor);
    std::function<TextEncoding()> textEncoding(const QString& fieldName) const;

    QPointer<TDataSet> m_dataSet;
    QList<Link> m_links;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = false;
    bool m_loading = false;
    QPointer<QWidget> m_writer;  // the editor whose value is being written
};
