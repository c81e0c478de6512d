# The article list: its query builder, window, panes and spreadsheet export.
target_sources(client_catalog PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ArticleListQuery.h ${CMAKE_CURRENT_LIST_DIR}/ArticleListQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecorridoListado.h ${CMAKE_CURRENT_LIST_DIR}/RecorridoListado.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArticleListColumns.h ${CMAKE_CURRENT_LIST_DIR}/ArticleListColumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArticleListControls.h ${CMAKE_CURRENT_LIST_DIR}/ArticleListControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArticleListPanes.h ${CMAKE_CURRENT_LIST_DIR}/ArticleListPanes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AgrupacionArticulos.h ${CMAKE_CURRENT_LIST_DIR}/AgrupacionArticulos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportacionListado.h ${CMAKE_CURRENT_LIST_DIR}/ExportacionListado.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModeloAgrupado.h ${CMAKE_CURRENT_LIST_DIR}/ModeloAgrupado.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListadoArticulos.h ${CMAKE_CURRENT_LIST_DIR}/ListadoArticulos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListadoArticulosArmado.cpp
)
target_link_libraries(client_catalog PUBLIC platform_db platform_xls)
# The windows the article list opens: the article export dialog, the list of
# equivalent and related parts with the article action frame.
target_sources(client_catalog PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ExportarArticulos.h ${CMAKE_CURRENT_LIST_DIR}/ExportarArticulos.cpp
)
target_sources(client_catalog PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FrameComun.h ${CMAKE_CURRENT_LIST_DIR}/FrameComun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListadoArticulosEquivalentes.h ${CMAKE_CURRENT_LIST_DIR}/ListadoArticulosEquivalentes.cpp
)
