/*
 * Runs a stored procedure by name. Prepare reads the procedure's parameters from the catalog with
 * a TIBQuery. It builds "execute procedure" with one quoted named marker per input, then fills
 * Params with the inputs followed by the outputs. Params, ParamByName and ExecProc all prepare on
 * first use. ExecProc binds the input values in catalog order, executes, and writes each output
 * column back into its parameter. Changing the name unprepares, which discards every parameter
 * value.
 */
#include "IBStoredProc.h"

#include "FbApi.h"
#include "IBError.h"
#include "IBMessage.h"
#include "IBQuery.h"

using namespace fbapi;

TIBStoredProc::TIBStoredProc() = default;

TIBStoredProc::~TIBStoredProc() { m_stmt.reset(); }

void TIBStoredProc::SetStoredProcName(const QString& name) {
    // Setting the same name again keeps the prepared statement and the values already set.
    if (name == m_name) return;
    UnPrepare();
    m_name = name;
}

bool TIBStoredProc::Prepared() const { return m_stmt && m_stmt->Prepared(); }

void TIBStoredProc::UnPrepare() {
    m_stmt.reset();
    m_params.Clear();
    m_inputs.clear();
    m_outputs.clear();
}

// Doubles embedded quotes and wraps the name in quotes. For example, ab"c becomes "ab""c".
static QString quoteIdent(const QString& name) {
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void TIBStoredProc::Prepare() {
    if (Prepared()) return;
    TIBDatabase* db = &CheckDatabase();
    TIBTransaction* tra = &CheckTransaction();
    if (m_name.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("Stored procedure name is empty"));
    // Names in the catalog are stored in upper case unless they were quoted.
    const QString procName = m_name.trimmed().startsWith(QLatin1Char('"'))
                                 ? m_name.trimmed().mid(1).chopped(1)
                                 : m_name.trimmed().toUpper();
    QStringList inputs, outputs;
    {
        TIBQuery q;
        q.SetDatabase(db);
        q.SetTransaction(tra);
        // Sorting by type puts the inputs (type 0) first, in declared order. That order sets both
        // the markers and the order of the values in ExecProc.
        q.SetSQL(QStringLiteral(
            "select trim(rdb$parameter_name) as pname, rdb$parameter_type as ptype "
            "from rdb$procedure_parameters where rdb$procedure_name = :proc "
            "order by rdb$parameter_type, rdb$parameter_number"));
        q.ParamByName(QStringLiteral("proc")).SetAsString(procName);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const QString pname = q.FieldByName(QStringLiteral("PNAME")).AsString();
            (q.FieldByName(QStringLiteral("PTYPE")).AsInteger() == 0 ? inputs : outputs) << pname;
        }
        q.Close();
        // A procedure can have no parameters at all, so an empty list only becomes an error when
        // the procedure itself is missing.
        if (inputs.isEmpty() && outputs.isEmpty()) {
            q.SetSQL(QStringLiteral("select 1 from rdb$procedures where rdb$procedure_name = :proc"));
            q.ParamByName(QStringLiteral("proc")).SetAsString(procName);
            q.Open();
            const bool exists = !q.IsEmpty();
            q.Close();
            if (!exists) throw EDatabaseError(QStringLiteral("Stored procedure '%1' not found").arg(m_name));
        }
    }
    QString sql = QStringLiteral("execute procedure ") + quoteIdent(procName);
    if (!inputs.isEmpty()) {
        QStringList marks;
        // Each marker is a quoted ":name", so the binding keeps the catalog's spelling. For
        // example, inputs A and B give execute procedure "P"(:"A", :"B").
        for (const QString& p : inputs) marks << QStringLiteral(":\"") + p + QLatin1Char('"');
        sql += QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    auto stmt = std::make_unique<IBStatement>();
    stmt->Prepare(*db, *tra, sql, true);
    // Stored only after a successful prepare, so a failure leaves Prepared() false and the next
    // call tries again.
    m_stmt = std::move(stmt);
    m_params.Clear();
    for (const QString& p : inputs) m_params.Add(p, TParamType::ptInput);
    for (const QString& p : outputs) m_params.Add(p, TParamType::ptOutput);
    m_inputs = inputs;
    m_outputs = outputs;
}

TParams& TIBStoredProc::Params() {
    Prepare();
    return m_params;
}

TParam& TIBStoredProc::ParamByName(const QString& name) {
    Prepare();
    return m_params.ParamByName(name);
}

void TIBStoredProc::ExecProc() {
    Prepare();
    TIBDatabase& db = CheckDatabase();
    TIBTransaction& transaction = CheckTransaction();
    std::vector<BindValue> values;
    // The values are taken before OnServer runs, in the same order as the markers.
    for (const QString& name : m_inputs) values.push_back(m_params.ParamByName(name).Bound());
    db.OnServer([&] {
        Firebird::ITransaction* tra = transaction.Handle();
        ibmsg::InputMessage in;
        ibmsg::BuildInput(db, tra, m_stmt->InputMetadata(), values, m_inputs, in);
        Status st;
        Firebird::IMessageMetadata* out = m_stmt->OutputMetadata();
        const unsigned outCount = out->getCount(&st);
        // A procedure with no outputs gets no buffer, and execute then receives null output
        // metadata.
        std::vector<unsigned char> buf(outCount ? out->getMessageLength(&st) : 0);
        st.check();
        transaction.NoteWrite();
        m_stmt->Handle()->execute(&st, tra, in.metadata(), in.data(), outCount ? out : nullptr,
                                  outCount ? buf.data() : nullptr);
        st.check();
        if (!outCount) return;
        const auto cols = ibmsg::DescribeColumns(out);
        // Outputs are matched by position and stop at whichever list is shorter.
        for (size_t i = 0; i < cols.size() && i < static_cast<size_t>(m_outputs.size()); ++i) {
            const QVariant v = ibmsg::ReadValue(cols[i], buf.data(), db.Handle(), tra, db.Encoding());
            BindValue bv{v, 0, false};
            // For BCD outputs the engine's negative scale is stored as a count of decimal places.
            // For example, a scale of -2 is stored as 2.
            if (cols[i].fieldType == TFieldType::ftBCD && v.isValid()) bv = BindValue{v, -cols[i].scale, true};
            m_params.ParamByName(m_outputs[static_cast<int>(i)]).SetBound(bv);
        }
    });
}
