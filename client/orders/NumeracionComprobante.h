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
// back save consumes no number. Reservar reads the number again in that
// transaction and stores it with SET_PROXCODIGO, which locks the numbering
// row until the transaction ends: two windows that showed the same number
// never both commit it. The second one either gets the next number (the first
// has committed) or is refused with a clear message (the first is still
// saving) and can simply accept again.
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

    // Reads the number again on the active write transaction and runs
    // setNro (the SET_PROXCODIGO call) there with it. Answers True when the
    // number differs from the one read before (it was used meanwhile); the
    // accessors then give the new one. Exception with a Spanish message when
    // another save holds the numbering.
    bool Reservar(TIBDatabase& db, TIBTransaction& escritura, TIBStoredProc& setNro);

    int Tabla() const { return FTabla; }
    const QString& Codigo() const { return FCodigo; }
    const QString& NroComprobante() const { return FNroComprobante; }
    QString Numero() const { return NumeroDocumento(FCodigo); }
    QString NombrePorDefecto() const { return NombreDocumento(FTabla, Numero()); }

private:
    int FTabla;
    QString FCodigo;
    QString FNroComprobante;
};
