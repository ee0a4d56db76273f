#pragma once
// The article a search request names, as the sale window and the stock check choose it:
// the one row of the database's article search, or the row chosen in the picker dropped
// below the search field.

#include <memory>

class QLineEdit;
class QWidget;

namespace vido {

struct SearchRequest;
class TType;

// The chosen row's columns with Ok true. Ok false: no code part or no row (after the
// invalid-article alert over owner), or the picker closed without a choice (no alert).
std::shared_ptr<TType> ChooseArticle(QWidget* owner, QLineEdit* field, const SearchRequest& req);

}  // namespace vido
