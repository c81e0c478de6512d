/*
 * Builds the write data module: one write transaction on a given database or the principal
 * module's, a general query, six editable datasets and five stored procedures, all bound to that
 * transaction. Each dataset gets its select, insert, modify, delete and refresh statements from a
 * table definition through configurar. EliminarRegistroActualizacion removes a row of
 * actualizacion by number on the same query and transaction.
 */
#include "dm_escritura.h"

#include "dm_principal.h"
#include "TransactionGuard.h"

// The program's write data module; null before CrearModulosDeDatos creates it and after
// LiberarModulosDeDatos frees it.
Tdmescritura* dmescritura = nullptr;

namespace {

// One table for configurar; clave names the key column used in the where clauses of modify, delete
// and refresh.
struct DefinicionTabla {
    const char* tabla;
    const char* clave;
    const char* generador;  // nullptr: the key comes with the row
    QStringList columnas;   // of the insert and modify statements
    QStringList refresco;   // in the order the refresh reads them
    const char* condicion;  // of the select
};

// One editable dataset over one table: select by key, insert and modify of
// every column, delete by the old key, refresh of the posted row.
void configurar(TIBDataSet& ds, TIBTransaction& tr, const DefinicionTabla& d)
{
    // The dataset works on the transaction's default database.
    TIBDatabase* base = tr.DefaultDatabase();
    const QString tabla = QString::fromLatin1(d.tabla);
    const QString clave = QString::fromLatin1(d.clave);
    ds.SetDatabase(base);
    ds.SetTransaction(&tr);
    // For PEDIDO this gives "select * ", "from PEDIDO", "where (ID_PEDIDO = :ID_PEDIDO)".
    ds.SetSelectSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from ") + tabla,
                                QString::fromLatin1(d.condicion)});

    // Each column becomes a parameter of the same name, so columns A,B insert as (A, B) values
    // (:A, :B).
    QStringList parametros;
    for (const QString& c : d.columnas)
        parametros << QLatin1Char(':') + c;
    ds.SetInsertSQL(QStringList{QStringLiteral("insert into ") + tabla,
                                QStringLiteral("  (") + d.columnas.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                QStringLiteral("values"),
                                QStringLiteral("  (") + parametros.join(QStringLiteral(", ")) + QLatin1Char(')')});

    // Every listed column is assigned, the key too; the row is found through :OLD_ on the key, its
    // value before the edit, so a changed key still matches the stored row.
    QStringList asignaciones;
    for (const QString& c : d.columnas)
        asignaciones << QStringLiteral("  %1 = :%1").arg(c);
    ds.SetModifySQL(QStringList{QStringLiteral("update ") + tabla, QStringLiteral("set"),
                                asignaciones.join(QStringLiteral(",\n")), QStringLiteral("where"),
                                QStringLiteral("  %1 = :OLD_%1").arg(clave)});
    ds.SetDeleteSQL(QStringList{QStringLiteral("delete from ") + tabla, QStringLiteral("where"),
                                QStringLiteral("  %1 = :OLD_%1").arg(clave)});
    // Without a refresco list the refresh reads the insert columns, as Rubro and Marca do.
    const QStringList& leidas = d.refresco.isEmpty() ? d.columnas : d.refresco;
    ds.SetRefreshSQL(QStringList{QStringLiteral("Select "), QStringLiteral("  ") + leidas.join(QStringLiteral(", ")),
                                 QStringLiteral("from ") + tabla,
                                 QStringLiteral("where"), QStringLiteral("  %1 = :%1").arg(clave)});
    // With a generator the dataset takes the key from it, step 1; without one the row must bring
    // its key.
    if (d.generador) {
        ds.GeneratorField().Generator = QString::fromLatin1(d.generador);
        ds.GeneratorField().Field = clave;
        ds.GeneratorField().IncrementBy = 1;
    }
}

// Splits on commas and drops empty items, so a trailing comma adds no column; items are not
// trimmed, so a space would stay in the name.
QStringList columnas(const char* lista)
{
    return QString::fromLatin1(lista).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Binds a stored procedure by name to the transaction and its database.
void configurarProcedimiento(TIBStoredProc& sp, TIBTransaction& tr, const char* nombre)
{
    sp.SetDatabase(tr.DefaultDatabase());
    sp.SetTransaction(&tr);
    sp.SetStoredProcName(QString::fromLatin1(nombre));
}

} // namespace

// With no base given, dmprincipal must already exist, since its database is taken.
Tdmescritura::Tdmescritura(TIBDatabase* base)
    : IBTWrite(base ? base : &dmprincipal->BaseDeDatos())
{
    // Read committed with record versions and nowait: a row locked by another transaction fails at
    // once instead of waiting.
    IBTWrite.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                      << QStringLiteral("nowait");
    QryGeneral.SetDatabase(IBTWrite.DefaultDatabase());
    QryGeneral.SetTransaction(&IBTWrite);

    configurar(ibPedido, IBTWrite,
               {"PEDIDO", "ID_PEDIDO", "GEN_ID_PEDIDOS",
                columnas("DESCRIPCION,DESCUENTO,ENVIADO,ESTADO,FECHA_EMISION,FECHA_SOLICITADA,"
                         "ID_PEDIDO,NOMBRE,NUMERO,TOTAL_FINAL"),
                columnas("ID_PEDIDO,NUMERO,NOMBRE,FECHA_EMISION,FECHA_SOLICITADA,DESCRIPCION,"
                         "ESTADO,TOTAL_FINAL,ENVIADO,DESCUENTO"),
                "where (ID_PEDIDO = :ID_PEDIDO)"});
    configurar(ibPedidoArticulo, IBTWrite,
               {"PEDIDO_ARTICULO", "ID_PEDIDO_ARTICULO", "GEN_ID_PEDIDO_ARTICULO",
                columnas("CANTIDAD,DESCUENTO,ID_ARTICULO,ID_PEDIDO,ID_PEDIDO_ARTICULO,"
                         "NOMBRE_ARTICULO,PRECIO_FINAL,PRECIO_NETO,TIPO_FACTURACION"),
                columnas("ID_PEDIDO_ARTICULO,ID_PEDIDO,ID_ARTICULO,CANTIDAD,PRECIO_NETO,"
                         "PRECIO_FINAL,NOMBRE_ARTICULO,DESCUENTO,TIPO_FACTURACION"),
                "where (ID_PEDIDO_ARTICULO = :ID_PEDIDO_ARTICULO)"});
    configurar(ibPresupuesto, IBTWrite,
               {"PRESUPUESTO", "ID_PRESUPUESTO", "GEN_ID_PRESUPUESTO",
                columnas("CLIENTE,DESCRIPCION,DIRECCION,ESTADO,FECHA_EMISION,ID_PRESUPUESTO,"
                         "LISTA_PRECIO,NOMBRE,NUMERO,TELEFONO,TOTAL_FINAL"),
                columnas("ID_PRESUPUESTO,NUMERO,NOMBRE,DESCRIPCION,CLIENTE,DIRECCION,TELEFONO,"
                         "ESTADO,LISTA_PRECIO,FECHA_EMISION,TOTAL_FINAL"),
                "where (ID_PRESUPUESTO =:ID_PRESUPUESTO)"});
    configurar(ibPresupuestoArticulo, IBTWrite,
               {"PRESUPUESTO_ARTICULO", "ID_PRESUPUESTO_ARTICULO", "GEN_ID_PRESUPUESTO_ARTICULO",
                columnas("CANTIDAD,ID_ARTICULO,ID_PRESUPUESTO,ID_PRESUPUESTO_ARTICULO,"
                         "NOMBRE_ARTICULO,PRECIO_FINAL,PRECIO_NETO"),
                columnas("ID_PRESUPUESTO_ARTICULO,ID_PRESUPUESTO,ID_ARTICULO,CANTIDAD,"
                         "PRECIO_NETO,PRECIO_FINAL,NOMBRE_ARTICULO"),
                "where (ID_PRESUPUESTO_ARTICULO = :ID_PRESUPUESTO_ARTICULO)"});
    // Rubro and Marca have no generator, so their key comes with the row, and they refresh the
    // same columns they write.
    configurar(Rubro, IBTWrite,
               {"RUBRO", "ID_RUBRO", nullptr,
                columnas("ID_RUBRO,CODIGO,ID_PADRE,NOMBRE,MARGEN_PRECIO_LISTA_1,"
                         "MARGEN_PRECIO_LISTA_2,MARGEN_PRECIO_LISTA_3,EXCLUIR,MARGEN_PRECIO_LISTA_4"),
                {}, "where (ID_RUBRO = :ID_RUBRO)"});
    configurar(Marca, IBTWrite,
               {"MARCA", "ID_MARCA", nullptr,
                columnas("ID_MARCA,NOMBRE,DESCRIPCION,MARGEN_PRECIO_LISTA_1,MARGEN_PRECIO_LISTA_2,"
                         "MARGEN_PRECIO_LISTA_3,EXCLUIR,MARGEN_PRECIO_LISTA_4"),
                {}, "where (ID_MARCA = :ID_MARCA)"});

    // The procedures run on the same write transaction as the datasets.
    configurarProcedimiento(spMargenes, IBTWrite, "ACTUALIZAR_MARGENES");
    configurarProcedimiento(spActualizarPreciosArticulos, IBTWrite, "ACTUALIZAR_PRECIO_ARTICULOS");
    configurarProcedimiento(Set_NroComprobante, IBTWrite, "SET_PROXCODIGO");
    configurarProcedimiento(spEliminarMargen, IBTWrite, "ELIMINAR_MARGENES");
    configurarProcedimiento(spActualizarPrecios, IBTWrite, "ACTUALIZAR_PRECIOS");
}

// Deletes every actualizacion row with that numero; when none matches nothing is removed and no
// error follows.
void Tdmescritura::EliminarRegistroActualizacion(int pNumero)
{
    // Sets the query back on IBTWrite before the guard opens the transaction.
    QryGeneral.SetTransaction(&IBTWrite);
    TransactionGuard escritura(IBTWrite);
    QryGeneral.SetSQL(QStringList{QStringLiteral(" delete from actualizacion "),
                                  QStringLiteral(" where (numero = :numero) ")});
    QryGeneral.ParamByName(QStringLiteral("numero")).SetAsInteger(pNumero);
    QryGeneral.ExecSQL();
    // Reached only when the delete did not throw.
    escritura.Commit();
}
