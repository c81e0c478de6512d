/* Indexes for the article list's joins and filters, the category tree and
   the pickers. The foreign keys of 01_tablas.sql already index articles by
   category and brand, applications by article and model, models by vehicle
   brand, part numbers, images and equivalents by article, and document lines
   by their header. */

/* Exact search by the distributor's code. */
CREATE INDEX IDX_ARTICULO_CODIGO ON ARTICULO (CODIGO);

/* The article list sorted by name or by brand walks these instead of
   sorting the whole catalog before its first row. */
CREATE INDEX IDX_ARTICULO_NOMBRE ON ARTICULO (NOMBRE);
CREATE INDEX IDX_MARCA_NOMBRE ON MARCA (NOMBRE);

/* Children of a category: every step of the subtree and margin procedures. */
CREATE INDEX IDX_RUBRO_PADRE ON RUBRO (ID_PADRE);

/* Highest applied package of a kind. */
CREATE DESCENDING INDEX IDX_ACTUALIZACION_NUMERO ON ACTUALIZACION (NUMERO);

COMMIT;
