#pragma once

#include "IBQuery.h"

// The generator that gives a new record its key when it is posted.
struct TIBGeneratorField {
    QString Generator;
    QString Field;
    int IncrementBy = 1;
};

// An editable query (TIBDataSet): SelectSQL reads the rows; InsertSQL,
// ModifySQL and DeleteSQL write them; RefreshSQL re-reads a row after it was
// posted. Parameters of those statements are filled from the record's fields
// by name; ":OLD_<name>" takes the value the field had before the edit.
// A parameter that names no field is an error.
//
// On post of a new record, the generator (when set) fills its field with
// the generator's next value if the field is NULL; then every required field
// (NOT NULL table columns, or set in code) must have a value.
class TIBDataSet : public TIBQuery {
    Q_OBJECT
public:
    explicit TIBDataSet(QObject* parent = nullptr);
    ~TIBDataSet() override;

    QString SelectSQL() const { return SQL(); }
    void SetSelectSQL(const QString& sql) { SetSQL(sql); }
    void SetSelectSQL(const QStringList& lines) { SetSQL(lines); }
    QString InsertSQL() const { return m_insertSQL; }
    void SetInsertSQL(const QString& sql);
    void SetInsertSQL(const QStringList& lines) { SetInsertSQL(lines.join(QLatin1Char('\n'))); }
    QString ModifySQL() const { return m_modifySQL; }
    void SetModifySQL(const QString& sql);
    void SetModifySQL(const QStringList& lines) { SetModifySQL(lines.join(QLatin1Char('\n'))); }
    QString DeleteSQL() const { return m_deleteSQL; }
    void SetDeleteSQL(const QString& sql);
    void SetDeleteSQL(const QStringList& lines) { SetDeleteSQL(lines.join(QLatin1Char('\n'))); }
    QString RefreshSQL() const { return m_refreshSQL; }
    void SetRefreshSQL(const QString& sql);
    void SetRefreshSQL(const QStringList& lines) { SetRefreshSQL(lines.join(QLatin1Char('\n'))); }

    TIBGeneratorField& GeneratorField() { return m_generator; }

    // Re-reads the current row with RefreshSQL.
    void Refresh();

    bool ReadOnly() const override { return false; }

protected:
    void InternalBeforePost(bool inserting) override;
    void InternalPost(bool inserting, std::vector<QVariant>& values,
                      const std::vector<QVariant>& oldValues) override;
    void InternalDelete(const std::vector<QVariant>& values) override;
    void DatabaseClosing() override;
    void ConnectionLost() override;

private:
    enum Kind { kInsert, kModify, kDelete, kRefresh, kGenerator, kCount };
    IBStatement& statement(Kind kind, const QString& sql);
    std::vector<BindValue> bindFor(const IBStatement& stmt, const std::vector<QVariant>& values,
                                   const std::vector<QVariant>& oldValues) const;
    void execWrite(Kind kind, const QString& sql, const std::vector<QVariant>& values,
                   const std::vector<QVariant>& oldValues, const char* what);
    bool refreshValues(std::vector<QVariant>& values);

    QString m_insertSQL, m_modifySQL, m_deleteSQL, m_refreshSQL;
    TIBGeneratorField m_generator;
    std::unique_ptr<IBStatement> m_statements[kCount];
    QString m_preparedText[kCount];
};
