#pragma once

#include "ClientFixture.h"

#include <QByteArray>
#include <QString>

// A client installation with a few articles and orders, for the order list
// and the sending of orders. Orders (ID_PEDIDO, NUMERO):
//   1 "00000001" open, not sent, two lines, header discount 12.5, no
//     requested date;
//   2 "00000002" open, not sent, one line;
//   3 "00000003" open, not sent, one line.
// Tests change them with exec() before opening their queries.
class OrdersFixture : public ClientFixture {
public:
    // With a (started) server, the catalog is reached through it.
    explicit OrdersFixture(const QByteArray& extraLocalIni = {}, FirebirdTestServer* servidor = nullptr);

    void exec(const QByteArray& script) { catalog().exec(script); }
    // A text column of one order, read in a transaction of its own.
    QString pedido(int id, const char* columna);
    int cuenta(const QString& sql);
};
