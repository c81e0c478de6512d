#pragma once

#include <QString>

class TIBDatabase;
class TIBTransaction;
class TIBStoredProc;

// The document number of orders (table id 1) and quotes (table id 2).
//
// The number is read when a window opens (Leer, on the read transaction) and
// shown; it is reserved only by the save (Reservar), inside the write
// transaction that inserts the document, so a cancelled window or a rolled
// back save consumes no number. Reservar first locks the kind's numbering
// row in that transaction, then reads the number and stores it with
// SET_PROXCODIGO: from the lock to the end of the transaction no other save
// can use a number, so no number is committed twice whatever the body of
// SET_PROXCODIGO (an older catalog's one only records the number). A save
// still holding the row makes Reservar refuse with a clear message, and the
// user can simply accept again; one that committed meanwhile makes it take
// the next number.
class TNumeracionComprobante {
public:
    enum Tabla { Pedido = 1, Presupuesto = 2 };

    explicit TNumeracionComprobante(int tabla) : FTabla(tabla) {}

    // The code left-padded with '0' to 8 characters; a code of 8 or more
    // characters stays as it is.
    static QString NumeroDocumento(const QString& codigo);
    // "Pedido Nº " or "Presupuesto Nº " followed by the number.
    static QString NombreDocumento(int tabla, const QString& numero);

    // GET_POXCODIGO on an active transaction; the number to show.
    void Leer(TIBDatabase& db, TIBTransaction& transaccion);

    // On the active write transaction: locks the numbering row, reads the
    // number again and runs setNro (the SET_PROXCODIGO call) with it, trying
    // again while the database refuses a number used meanwhile. Answers True
    // when the number differs from the one read before; the accessors then
    // give the new one. Exception with a Spanish message when another save
    // holds the numbering.
    bool Reservar(TIBDatabase& db, TIBTransaction& escritura, TIBStoredProc& setNro);

    int Tabla() const { return FTabla; }
    const QString& Codigo() const { return FCodigo; }
    const QString& NroComprobante() const { return FNroComprobante; }
    QString Numero() const { return NumeroDocumento(FCodigo); }
    QString NombrePorDefecto() const { return NombreDocumento(FTabla, Numero()); }

private:
    // Takes the lock of the kind's numbering row in `escritura` (creating
    // the row when the kind has none, after the highest number stored) until
    // that transaction ends.
    void Bloquear(TIBDatabase& db, TIBTransaction& escritura);
    bool TieneFila(TIBDatabase& db, TIBTransaction& transaccion) const;
    // The highest all-digit number among the kind's stored documents, 0 when
    // there is none.
    qint64 MayorNumeroGuardado(TIBDatabase& db, TIBTransaction& transaccion) const;
    QString MayorNumeroSQL() const;

    int FTabla;
    QString FCodigo;
    QString FNroComprobante;
};
