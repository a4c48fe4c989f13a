#pragma once
// A combo box whose items stand for the entries of a table of values. A stored value that is
// in no entry shows as the first item and is written back unchanged until the user picks an
// item (any change of the current item, or choosing an item from the list, the shown one too).
#include <QComboBox>
#include <QSignalBlocker>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class tableComboChoice {
  public:
    explicit tableComboChoice(std::vector<T> table) : table_(std::move(table)) {}

    // Selects the first entry exactly equal to value.
    void show(QComboBox* combo, T value) {
        combo_ = combo;
        stored_ = value;
        int found = -1;
        for (size_t i = 0; i < table_.size() && found < 0; ++i)
            if (table_[i] == value) found = static_cast<int>(i);
        *kept_ = found < 0;
        {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(found < 0 ? 0 : found);
        }
        if (connected_) return;
        connected_ = true;
        std::shared_ptr<bool> kept = kept_;  // outlives the dialog's members if need be
        QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo,
                         [kept](int) { *kept = false; });
        QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
                         [kept](int) { *kept = false; });
    }

    // The stored value while it is kept, else the entry of the current item.
    T value() const {
        const int i = combo_ ? combo_->currentIndex() : -1;
        if (*kept_ || i < 0 || i >= static_cast<int>(table_.size())) return stored_;
        return table_[i];
    }

    bool keeps_stored_value() const { return *kept_; }

  private:
    std::vector<T> table_;
    QComboBox* combo_ = nullptr;
    T stored_{};
    std::shared_ptr<bool> kept_ = std::make_shared<bool>(false);
    bool connected_ = false;
};
