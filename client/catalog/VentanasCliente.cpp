/*
 * Keeps a registry of how each client window opens, and routes every opening through one current
 * opener. Normally that is TAbridorRegistrado, which looks the window up in the registry; while a
 * TAbridorGrabador lives, it records the request instead. A window with no registration, or an
 * empty one, gets the "not available" box and an invalid result.
 */
#include "VentanasCliente.h"

#include "MessageDlg.h"

#include <map>

namespace {

// Built on first use, so a RegistrarVentana run during another file's static initialization still
// finds the map.
std::map<TVentanaCliente, TAbrirVentana>& registro()
{
    static std::map<TVentanaCliente, TAbrirVentana> r;
    return r;
}

TAbridorRegistrado abridorPrograma;
// Null means the program's opener answers; SetAbridorVentanas sets and clears it.
TAbridorVentanas* abridorActual = nullptr;

} // namespace

QString NombreVentana(TVentanaCliente ventana)
{
    switch (ventana) {
    case TVentanaCliente::ListadoArticulos: return QStringLiteral("TfrmListadoArticulos");
    case TVentanaCliente::ListadoCatalogoDigital: return QStringLiteral("TfrmListadoCatalogoDigital");
    case TVentanaCliente::ListadoPedidos: return QStringLiteral("TfrmListadoPedidos");
    case TVentanaCliente::ListadoPresupuestos: return QStringLiteral("TfrmListadoPresupuestos");
    case TVentanaCliente::Descuentos: return QStringLiteral("TfrmDescuentos");
    case TVentanaCliente::LisMargenUtilidades: return QStringLiteral("TfrmLisMargenUtilidades");
    case TVentanaCliente::Actualizar: return QStringLiteral("TfrmActualizar");
    case TVentanaCliente::ConfGeneral: return QStringLiteral("TfrmConfGeneral");
    case TVentanaCliente::AcercaDe: return QStringLiteral("TfrmAcercaDe");
    case TVentanaCliente::AutorizacionConf: return QStringLiteral("TfrmAutorizacionConf");
    case TVentanaCliente::AgregarADocumento: return QStringLiteral("TfrmPedido");
    }
    return QString();
}

void RegistrarVentana(TVentanaCliente ventana, TAbrirVentana abrir)
{
    registro()[ventana] = std::move(abrir);
}

void VentanaNoDisponible(const QString& titulo)
{
    QString nombre = titulo;
    // Accelerator marks are dropped: a caption "&Pedidos" shows as "Pedidos".
    nombre.remove(QLatin1Char('&'));
    MessageDlg(QStringLiteral("La ventana \"%1\" todavía no está disponible en esta versión del programa.").arg(nombre),
               mtInformation, mbOK);
}

QVariant TAbridorRegistrado::Abrir(TVentanaCliente ventana, QWidget* owner, const QVariant& parametro,
                                   const QString& titulo)
{
    const auto it = registro().find(ventana);
    // A registered but empty function behaves like no registration at all.
    if (it == registro().end() || !it->second) {
        VentanaNoDisponible(titulo.isEmpty() ? NombreVentana(ventana) : titulo);
        return QVariant();
    }
    return it->second(owner, parametro);
}

TAbridorVentanas& AbridorVentanas()
{
    return abridorActual ? *abridorActual : abridorPrograma;
}

TAbridorVentanas* SetAbridorVentanas(TAbridorVentanas* abridor)
{
    TAbridorVentanas* anterior = abridorActual;
    abridorActual = abridor;
    return anterior;
}

QVariant AbrirVentana(TVentanaCliente ventana, QWidget* owner, const QVariant& parametro, const QString& titulo)
{
    return AbridorVentanas().Abrir(ventana, owner, parametro, titulo);
}

// Each grabador saves the opener it replaced and restores it when destroyed, so nested ones must
// end in reverse order of creation.
TAbridorGrabador::TAbridorGrabador()
    : m_anterior(SetAbridorVentanas(this))
{
}

TAbridorGrabador::~TAbridorGrabador()
{
    SetAbridorVentanas(m_anterior);
}

QVariant TAbridorGrabador::Abrir(TVentanaCliente ventana, QWidget* owner, const QVariant& parametro, const QString&)
{
    // Recorded before alAbrir runs, so an opening whose alAbrir throws is still in aperturas.
    aperturas.push_back({ventana, parametro, owner});
    if (alAbrir)
        alAbrir(ventana);
    const auto it = m_respuestas.find(ventana);
    return it == m_respuestas.end() ? QVariant() : it->second;
}
