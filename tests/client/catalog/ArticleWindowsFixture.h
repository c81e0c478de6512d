#pragma once

#include "ArticleCatalogFixture.h"
#include "Application.h"
#include "ClientFixture.h"
#include "IBTransaction.h"
#include "TempDir.h"
#include "VentanasTest.h"
#include "dm_lectura.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// The article windows on the small test catalog (ArticleCatalogFixture.h),
// with their own picture and catalog folders, the read transaction active
// as the opening list keeps it, and the errors that reach the application's
// handler collected.
class ArticleWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        imagenes = std::make_unique<TempDir>();
        catalogos = std::make_unique<TempDir>();
        cliente = std::make_unique<ClientFixture>("[IMAGENES]\nUBICACION=" + imagenes->path().toLocal8Bit()
                                                  + "/\n[CATALOGO]\nUBICACION=" + catalogos->path().toLocal8Bit()
                                                  + "/\n");
        cliente->catalog().exec(ArticleCatalogScript());
        Application().SetOnException([this](const std::exception& e) { errores << ExceptionMessage(e); });
        dmlectura->TransLectura().StartTransaction();
    }
    void TearDown() override
    {
        LiberarPendientes();
        Application().SetOnException({});
        if (dmlectura && dmlectura->TransLectura().InTransaction())
            dmlectura->TransLectura().Rollback();
        cliente.reset();
    }

    // A picture file of that colour in the picture folder.
    void Imagen(const QString& nombre, Qt::GlobalColor color, int ancho = 40, int alto = 30)
    {
        QImage img(ancho, alto, QImage::Format_RGB32);
        img.fill(color);
        ASSERT_TRUE(img.save(imagenes->file(nombre))) << nombre.toStdString();
    }

    void SinErrores()
    {
        EXPECT_TRUE(errores.isEmpty()) << errores.join('|').toStdString();
    }

    std::unique_ptr<TempDir> imagenes;
    std::unique_ptr<TempDir> catalogos;
    std::unique_ptr<ClientFixture> cliente;
    QStringList errores;
};
