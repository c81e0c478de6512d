/*
 * Checks that TranslateParams turns each :name marker into a ? placeholder and returns the names
 * in the order they appear. Colons inside string literals, double-quoted identifiers, line and
 * block comments, and a bare colon with no name are left as they are.
 */
#include "SqlParams.h"

#include <gtest/gtest.h>

struct ParamCase {
    const char* sql;
    const char* translated;
    // Expected names in order of appearance, with case kept, quotes stripped, and a repeated name
    // listed once per use.
    QStringList markers;
};

TEST(TranslateParams, ReplacesNamesOutsideLiteralsCommentsAndQuotedIdentifiers) {
    const ParamCase cases[] = {
        {"select * from t where id = :id", "select * from t where id = ?", {"id"}},
        {"where a = :A and b = :a", "where a = ? and b = ?", {"A", "a"}},
        {"values (:x1,:y_2$)", "values (?,?)", {"x1", "y_2$"}},
        {"where s = ':no' and t = 'it''s :no' and u = :yes", "where s = ':no' and t = 'it''s :no' and u = ?", {"yes"}},
        {"select \"col:no\" from t where v = :p", "select \"col:no\" from t where v = ?", {"p"}},
        {"-- :no\nselect :p /* :no */ from t", "-- :no\nselect ? /* :no */ from t", {"p"}},
        {"select '::' || : from t", "select '::' || : from t", {}},
        {"where x = :\"Quoted Name\"", "where x = ?", {"Quoted Name"}},
        {"insert into t values (:id, :id)", "insert into t values (?, ?)", {"id", "id"}},
        {"select 1 from t where a=1 /* unterminated :no", "select 1 from t where a=1 /* unterminated :no", {}},
    };
    for (const auto& c : cases) {
        const TranslatedSql t = TranslateParams(QString::fromLatin1(c.sql));
        EXPECT_EQ(t.sql, QString::fromLatin1(c.translated)) << c.sql;
        EXPECT_EQ(t.markers, c.markers) << c.sql;
    }
}
