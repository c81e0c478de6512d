# The article list: query builder, window, panes, export.
arv_add_test(client_article_list_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ArticleListQueryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArticleListControlsTest.cpp
  LIBS client_catalog test_support)
arv_add_test(client_article_list_window_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ListadoArticulosTest.cpp
  LIBS client_catalog test_support_client test_guarded_gui_main Qt6::Test Qt6::Widgets)
