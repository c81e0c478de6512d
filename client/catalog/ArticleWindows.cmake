# The windows of one article and the digital catalogs: detail, pictures,
# stock query (through the web service) and the list of digital catalogs.
target_sources(client_catalog PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ImagenProporcional.h ${CMAKE_CURRENT_LIST_DIR}/ImagenProporcional.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TarjetasImagenes.h ${CMAKE_CURRENT_LIST_DIR}/TarjetasImagenes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FConsultaStock.h ${CMAKE_CURRENT_LIST_DIR}/FConsultaStock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FImagen.h ${CMAKE_CURRENT_LIST_DIR}/FImagen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FArticulo.h ${CMAKE_CURRENT_LIST_DIR}/FArticulo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FListaCatalogosDigitales.h ${CMAKE_CURRENT_LIST_DIR}/FListaCatalogosDigitales.cpp
)
target_link_libraries(client_catalog PUBLIC client_server)
