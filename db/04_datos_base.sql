/* Catalog database: the rows every installation starts with.
   This file is ISO8859_1, the database's character set. */

/* The settings row: every column holds a value; the installer fills in the
   customer's data, the program's version and the distributor's addresses. */
INSERT INTO CONFIGURACION (
  ID_EMPRESA, NOMBRE, DIRECCION, TELEFONO, MAIL, LOCALIDAD, PROVINCIA, CUIT,
  CODIGO_POSTAL, LOGO, CODIGO_CLIENTE, CLAVE, CLAVE_ACCESO_DESCUENTOS,
  DESCUENTO_1, DESCUENTO_2, DESCUENTO_3,
  LISTA_PRECIO_1, LISTA_PRECIO_2, LISTA_PRECIO_3, LISTA_PRECIO_4,
  MARGEN_LISTA_PRECIO_1, MARGEN_LISTA_PRECIO_2, MARGEN_LISTA_PRECIO_3, MARGEN_LISTA_PRECIO_4,
  VIS_PRECIO_COMPRA, VIS_PRECIO_COMPRA_SIN_IVA, VIS_PRECIO_COMPRA_ABM,
  VIS_LISTA_PRECIO_1, VIS_LISTA_PRECIO_2, VIS_LISTA_PRECIO_3, VIS_LISTA_PRECIO_4,
  ACTUALIZACION_AUTOMATICA, LISTA_PRECIO_PREDETERMINADA,
  FTP_SERVIDOR, FTP_USUARIO, FTP_CLAVE, FTP_PUERTO, FTP_PASSIVE_MODE,
  WS_WSDL, WS_URL, CHECK_UPDATE, FREC_CHECK_UPDATE,
  PROPIETARIO, URL_BANNER, VERSION_APLICACION)
VALUES (
  1, '', '', '', '', '', '', '',
  '', '', '', '', '',
  0, 0, 0,
  'Lista 1', 'Lista 2', 'Lista 3', 'Lista 4',
  0, 0, 0, 0,
  'S', 'S', 'S',
  'S', 'S', 'S', 'S',
  'N', 0,
  '', '', '', 21, 'S',
  '', '', 'N', 60,
  'N', '', '');

/* Document numbering: 1 orders, 2 quotes. */
INSERT INTO NUMERACION (ID_TABLA, DESCRIPCION, ULTIMO_NUMERO) VALUES (1, 'PEDIDO', 0);
INSERT INTO NUMERACION (ID_TABLA, DESCRIPCION, ULTIMO_NUMERO) VALUES (2, 'PRESUPUESTO', 0);

/* What the user reads when a write breaks one of these constraints. */
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('PK_PEDIDO', 'Ya existe un pedido con el mismo identificador.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('PK_PEDIDO_ARTICULO', 'Ya existe un ítem de pedido con el mismo identificador.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('PK_PRESUPUESTO', 'Ya existe un presupuesto con el mismo identificador.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('PK_PRESUPUESTO_ARTICULO', 'Ya existe un ítem de presupuesto con el mismo identificador.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('FK_PEDIDO_ARTICULO_PEDIDO', 'El pedido del ítem no existe.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('FK_PRESUPUESTO_ARTICULO_PRES', 'El presupuesto del ítem no existe.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('CHK_PEDIDO_ESTADO', 'El estado del pedido debe ser A (abierto) o C (cerrado).');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('CHK_PEDIDO_ENVIADO', 'El indicador de envío del pedido debe ser S o N.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('CHK_PRESUPUESTO_ESTADO', 'El estado del presupuesto debe ser A (abierto) o C (cerrado).');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('PK_CONFIGURACION', 'Ya existe la configuración de la empresa.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('PK_ARTICULO', 'Ya existe un artículo con el mismo identificador.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('PK_RUBRO', 'Ya existe un rubro con el mismo identificador.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('PK_MARCA', 'Ya existe una marca con el mismo identificador.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('FK_ARTICULO_MARCA', 'La marca del artículo no existe o tiene artículos asociados.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('FK_ARTICULO_RUBRO', 'El rubro del artículo no existe o tiene artículos asociados.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('FK_MODELO_MARCAVEHICULO', 'La marca del vehículo no existe o tiene modelos asociados.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('FK_APLICACION_ARTICULO_ART', 'El artículo de la aplicación no existe.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('FK_APLICACION_ARTICULO_MODELO', 'El modelo de la aplicación no existe.');
INSERT INTO DICCIO_ERROR (CODIGO_ERROR, DETALLE_ERROR) VALUES
  ('CHK_ARTICULO_EQUIVALENTE_TIPO', 'El tipo de equivalencia debe ser E (equivalente) o R (parte relacionada).');

COMMIT;
