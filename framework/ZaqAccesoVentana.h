#pragma once

#include <QString>

// What a framework window asks of an attached access object: the form id it
// switches to while open and gives back afterwards. The access model's access
// object implements it; the windows never own it.
class IAccesoVentana {
public:
    virtual ~IAccesoVentana() = default;

    virtual int Id_Form() const = 0;
    virtual void SetId_Form(int value) = 0;
    // Id of the window of that name; may end the user action with a message
    // and a silent abort when the window is not configured.
    virtual int ObtenerIdForm(const QString& pForm) = 0;
};
