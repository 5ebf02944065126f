#pragma once
// SearchSuggest: the drop-down under a text field that offers the forgiving search's best
// answers (firms, categories, streets) while the user types. Every edit of the text asks the
// matcher anew; Down and Up move through the answers, Enter or a click chooses one, Escape and
// leaving the field close the list. The field keeps the keyboard all the while.

#include "SmartMatcher.h"

#include <QObject>
#include <functional>

class QLineEdit;
class QListWidget;

class SearchSuggest : public QObject
{
    Q_OBJECT
public:
    // Answers the drop-down shows at most.
    static constexpr int kShown = 10;

    // `matcher` gives the matcher to ask (nullptr: no answers); it is asked on every edit.
    SearchSuggest(QLineEdit *edit, std::function<const SmartMatcher *()> matcher, QObject *parent = nullptr);
    ~SearchSuggest() override;

    // Asks the matcher for the field's text and shows the answers (hides the list without any).
    void refresh();
    void hide();
    bool isShown() const;
    // The list (a frameless window of its own).
    QListWidget *list() const { return m_list; }
    // The answers shown, in order.
    const std::vector<SmartMatcher::Entry> &shown() const { return m_shown; }
    // Chooses the answer in that row of the list.
    void choose(int row);

signals:
    void chosen(const SmartMatcher::Entry &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLineEdit *m_edit = nullptr;
    std::function<const SmartMatcher *()> m_matcher;
    QListWidget *m_list = nullptr;
    std::vector<SmartMatcher::Entry> m_shown;
};
