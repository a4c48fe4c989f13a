#pragma once
// A layer fixture with one dialog under test: the dialog application, repaints counted through
// the shell's hook, and the dialog's widgets found by object name.
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

#include "dialog_app.h"
#include "dialogs/dialogShell.h"
#include "layers/layer_fixture.h"

template <class Dialog = QDialog>
class DialogFixture : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        start_dialog_app();
        dialog_shell().repaint = [this] { ++repaints; };
    }
    void TearDown() override {
        dialog.reset();
        dialog_shell().repaint = nullptr;
        LayerFixture::TearDown();
    }
    template <class T>
    T* child(const char* name) {
        T* w = dialog->template findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void press(QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>("buttonBox")->button(which)->click();
    }

    std::unique_ptr<Dialog> dialog;
    int repaints = 0;
};
