# The article's own windows (detail, pictures, stock) and the digital catalogs.
arv_add_test(client_article_detail_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ArticleWindowsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/ConsultaStockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImagenTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArticuloTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CatalogoDigitalTest.cpp
  LIBS client_catalog test_support_client test_support_distributor test_support_net test_guarded_gui_main
       Qt6::Test Qt6::Widgets)
# What the catalog windows show at their opening size on two screens.
arv_add_test(client_catalog_pantallas_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ArticleWindowsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/PantallasTest.cpp
  LIBS client_catalog test_support_client test_screens_gui_main Qt6::Test Qt6::Widgets)
