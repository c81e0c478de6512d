# The article list: query builder, window, panes, export.
arv_add_test(client_article_list_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ArticleListQueryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArticleListControlsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArticleListWalkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AgrupacionArticulosTest.cpp
  LIBS client_catalog test_support)
# The walks are checked on a demo catalog.
target_compile_definitions(client_article_list_tests PRIVATE MAKE_CATALOG="$<TARGET_FILE:make-catalog>")
add_dependencies(client_article_list_tests make-catalog)
arv_add_test(client_article_list_window_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ListadoArticulosTest.cpp
  LIBS client_catalog test_support_client test_guarded_gui_main Qt6::Test Qt6::Widgets)
# The article export dialog and the list of equivalent and related parts.
arv_add_test(client_article_windows_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ExportarArticulosTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EquivalentesTest.cpp
  LIBS client_catalog test_support_client test_guarded_gui_main Qt6::Test Qt6::Widgets)
# The article list on a catalog held by a Firebird server the test runs.
arv_add_test(client_article_list_server_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ListadoServidorTest.cpp
  LIBS client_catalog test_support_client test_guarded_gui_main Qt6::Test Qt6::Widgets)
# The window's plans on demo catalogs with and without index statistics.
arv_add_test(client_article_list_plans_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ListadoPlanesTest.cpp
  LIBS client_catalog test_support_client test_guarded_gui_main Qt6::Test Qt6::Widgets)
target_compile_definitions(client_article_list_plans_tests PRIVATE MAKE_CATALOG="$<TARGET_FILE:make-catalog>")
add_dependencies(client_article_list_plans_tests make-catalog)
