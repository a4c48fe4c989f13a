#include "sounding/TlogpOptionsWidget.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

TlogpOptionsWidget::TlogpOptionsWidget(mGraphicTlogp* diagram, SoundingsDisplayWidget* display, QWidget* parent)
    : QWidget(parent), diagram_(diagram), display_(display) {
    pages_ = new QStackedWidget(this);
    const char* const titles[] = {"Diagram elements", "Profile selection", "Strata data"};
    for (const char* title : titles) {
        QWidget* page = new QWidget(pages_);
        QVBoxLayout* layout = new QVBoxLayout(page);
        QLabel* heading = new QLabel(tr(title), page);
        QLabel* note = new QLabel(tr("(options not available yet)"), page);
        note->setEnabled(false);
        note->setWordWrap(true);
        layout->addWidget(heading);
        layout->addWidget(note);
        layout->addStretch(1);
        pages_->addWidget(page);
    }
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
}

void TlogpOptionsWidget::setCurrentPage(int index) {
    if (index >= 0 && index < pages_->count()) pages_->setCurrentIndex(index);
}

int TlogpOptionsWidget::currentPage() const { return pages_->currentIndex(); }
