#pragma once

#include "ZaqListIBQueryABMForm.h"

#include <memory>

class QFrame;
class QLabel;
class QStatusBar;
class QToolBar;
class TBannerView;

// The client's list window: a header with the distributor's logo and the
// banner (a web page of the distributor, BannerView.h) above the tool bar, a
// narrow filter panel, and a status bar that reads "Esc. para salir". Esc
// closes the list; minimising it minimises the whole application. The record
// navigation actions and the menus are hidden. The framework's grid dgrLista
// stays in its place; descendants that show grids of their own hide it.
class TfrmZaqListIBQueryABMFormCatalogo : public TfrmZaqListIBQueryABMForm {
    Q_OBJECT
public:
    explicit TfrmZaqListIBQueryABMFormCatalogo(QWidget* AOwner = nullptr);
    ~TfrmZaqListIBQueryABMFormCatalogo() override;

    // The system command of the window's title bar: 61472 (minimise)
    // minimises every window of the application; answers whether it handled
    // the command (any other one is left to the window's default handling).
    virtual bool WMSYSCOMMAND(int comando);

    static constexpr int SC_MINIMIZE = 61472;

protected:
    // Closing by Esc on, the inherited steps, then the banner: with a
    // configured address, the banner shows DireccionBanner of it (nothing for
    // an address that is not a web one). A NULL address stops the opening
    // with the incomplete-configuration message.
    void InicializarForm() override;

    void changeEvent(QEvent* event) override;

    QFrame* Panel1 = nullptr;
    QLabel* iLogo = nullptr;
    QFrame* pBrowser = nullptr;
    std::unique_ptr<TBannerView> WebBrowser;
    QStatusBar* StatusBar1 = nullptr;

private:
    QToolBar* m_cabecera = nullptr;
    bool m_minimizando = false;
};
