// Page 1 of the options pane: which profile curves the physics canvas draws. The choice lives
// in the diagram's show flag; the six families (three groups, three single curves) exclude
// each other, members of one group combine freely.
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "sounding/TlogpOptionsWidget.h"
#include "sounding/mGraphicTlogp.h"

namespace {

// Turns ticks on the profile page into bits of the diagram's show_flag and back. One static table
// describes the families; setupProfilePage builds the boxes from it into families_, and
// setupProfileConnections then ties them to the slots, so it must run second. The slots address
// families_ by fixed positions, which makes the table's order part of the logic. A user's tick
// passes through one slot, which settles the other controls with their signals blocked and hands
// the finished flag to applyShowFlag. updateProfileSelection goes the other way, from flag to
// boxes.
struct Member {
    const char* text;
    int bit;
    // A SLOT() string, matched against the class's slots at run time: a wrong signature compiles
    // and merely fails to connect with a warning.
    const char* slot;
};

struct Family {
    const char* group;  // null for a single box
    // Null exactly where group is null; setupProfileConnections tests group before using it.
    const char* groupSlot;
    std::vector<Member> members;
};

// Built at the first call and shared afterwards. Families 0 to 2 are the groups and 3 to 5 the
// single curves, and the slots at the end of the file use these numbers, so inserting or moving an
// entry means renumbering them.
const std::vector<Family>& families() {
    static const std::vector<Family> table = {
        {"Amoisture",
         SLOT(onGroupBoxWaterVaporToggled(bool)),
         {{"Specific humidity", TLOGP_SHOW_Q, SLOT(onCheckBoxQToggled(bool))},
          {"Saturate specific humidity", TLOGP_SHOW_QS, SLOT(onCheckBoxQsToggled(bool))},
          {"Vapor pressure", TLOGP_SHOW_E, SLOT(onCheckBoxEToggled(bool))},
          {"Saturate vapor pressure", TLOGP_SHOW_ES, SLOT(onCheckBoxEsToggled(bool))}}},
        {"Potential temperature",
         SLOT(onGroupBoxThetaToggled(bool)),
         {{"Potential temperature", TLOGP_SHOW_THETA, SLOT(onCheckBoxThetaToggled(bool))},
          {"Pseudo-equivalent potential temperature", TLOGP_SHOW_THETA_SE,
           SLOT(onCheckBoxThetaSeToggled(bool))},
          {"Saturate pseudo-equivalent potential temperature", TLOGP_SHOW_THETA_SES,
           SLOT(onCheckBoxThetaSesToggled(bool))}}},
        {"Energy",
         SLOT(onGroupBoxEnergyToggled(bool)),
         {{"Dry static temperature", TLOGP_SHOW_TD, SLOT(onCheckBoxTdToggled(bool))},
          {"Wet static temperature", TLOGP_SHOW_TSIGMA, SLOT(onCheckBoxTsigmaToggled(bool))},
          {"Saturate wet static temperature", TLOGP_SHOW_TSIGMAS,
           SLOT(onCheckBoxTsigmasToggled(bool))}}},
        {nullptr, nullptr, {{"Relative Humidity", TLOGP_SHOW_RH, SLOT(onCheckBoxRHToggled(bool))}}},
        {nullptr,
         nullptr,
         {{"Condensation function", TLOGP_SHOW_F, SLOT(onCheckBoxFToggled(bool))}}},
        {nullptr,
         nullptr,
         {{"Wetbulb temperature", TLOGP_SHOW_TW, SLOT(onCheckBoxTwToggled(bool))}}},
    };
    return table;
}

// Texts of this page are looked up once, while it is built; setupUi calls retranslateUi for page 0
// only.
QString translated(const char* text) {
    return QCoreApplication::translate("tlogpOptionsWidget", text);
}

}  // namespace

// For the energy family this gives TLOGP_SHOW_TD, TLOGP_SHOW_TSIGMA and TLOGP_SHOW_TSIGMAS
// combined; without members it would be 0.
int TlogpOptionsWidget::ProfileFamily::allBits() const {
    int all = 0;
    for (int bit : bits) all |= bit;
    return all;
}

// Must run once: a second call would append another six families and another page.
void TlogpOptionsWidget::setupProfilePage() {
    QWidget* page = new QWidget(this);
    QVBoxLayout* layout = new QVBoxLayout(page);
    for (const Family& f : families()) {
        ProfileFamily family;
        // A single box sits directly on the page, a group's members inside the group box.
        QWidget* holder = page;
        QVBoxLayout* members = layout;
        if (f.group) {
            family.group = new QGroupBox(translated(f.group), page);
            family.group->setCheckable(true);
            // A group box made checkable starts out ticked, so it is unticked here. While unticked
            // it keeps its members disabled.
            family.group->setChecked(false);
            members = new QVBoxLayout(family.group);
            holder = family.group;
            layout->addWidget(family.group);
        }
        for (const Member& m : f.members) {
            QCheckBox* box = new QCheckBox(translated(m.text), holder);
            box->setToolTip(box->text());  // the narrow pane cuts the longer names
            members->addWidget(box);
            family.boxes.push_back(box);
            family.bits.push_back(m.bit);
        }
        if (f.group) members->addStretch(1);
        families_.push_back(family);
    }
    addWidget(page);
}

// Walks the table and families_ with the same indices, so both need the same order and length.
void TlogpOptionsWidget::setupProfileConnections() {
    for (size_t k = 0; k < families().size(); ++k) {
        const Family& f = families()[k];
        if (f.group) connect(families_[k].group, SIGNAL(toggled(bool)), this, f.groupSlot);
        for (size_t i = 0; i < f.members.size(); ++i)
            connect(families_[k].boxes[i], SIGNAL(toggled(bool)), this, f.members[i].slot);
    }
}

// Signals are blocked because the slots would otherwise treat each change as the user's and write
// a half-loaded choice back. With only TLOGP_SHOW_QS set, the second box and its group are ticked,
// since one member's bit is enough for the group.
void TlogpOptionsWidget::updateProfileSelection() {
    if (!diagram_) return;
    const int flag = diagram_->show_flag;
    for (ProfileFamily& family : families_) {
        for (size_t i = 0; i < family.boxes.size(); ++i) {
            const QSignalBlocker blocker(family.boxes[i]);
            family.boxes[i]->setChecked((flag & family.bits[i]) != 0);
        }
        if (family.group) {
            const QSignalBlocker blocker(family.group);
            family.group->setChecked((flag & family.allBits()) != 0);
        }
    }
}

// Reads the boxes and not the diagram, so bits that belong to no family, such as the diagram bit,
// are absent from the result.
int TlogpOptionsWidget::profileChoice() const {
    int flag = 0;
    for (const ProfileFamily& family : families_)
        for (size_t i = 0; i < family.boxes.size(); ++i)
            if (family.boxes[i]->isChecked()) flag |= family.bits[i];
    return flag;
}

// Controls are driven with their signals blocked: one handler settles the whole page.
void TlogpOptionsWidget::turnFamilyOff(int k, int& flag) {
    ProfileFamily& family = families_[k];
    if (family.group) {
        const QSignalBlocker blocker(family.group);
        family.group->setChecked(false);
    }
    for (QCheckBox* box : family.boxes) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    // Changes only the caller's copy of the flag, so several families can be cleared before the
    // diagram is told once.
    flag &= ~family.allBits();
}

// Ticks every member of the family and clears the others. For a group, bits outside the families
// survive: ticking the theta group keeps the diagram bit. Without a diagram nothing is changed.
void TlogpOptionsWidget::turnFamilyOn(int k) {
    if (!diagram_) return;
    ProfileFamily& family = families_[k];
    int flag = diagram_->show_flag;
    if (family.group) {
        const QSignalBlocker blocker(family.group);
        family.group->setChecked(true);
    }
    for (QCheckBox* box : family.boxes) {
        const QSignalBlocker blocker(box);
        box->setChecked(true);
    }
    flag |= family.allBits();
    for (int j = 0; j < int(families_.size()); ++j)
        if (j != k) turnFamilyOff(j, flag);
    // A single curve is drawn alone: every other bit goes, the diagram bit too.
    if (!family.group) flag = family.allBits();
    applyShowFlag(flag);
}

// Leaves the other families alone. A group's members can be clicked only while their group is
// ticked, and ticking it has already cleared the rest.
void TlogpOptionsWidget::onMemberToggled(int k, int i, bool on) {
    if (!diagram_) return;
    QCheckBox* box = families_[k].boxes[i];
    {
        // Has no effect when the signal came from this box; when the slot is called directly, it
        // brings the box in line with the flag.
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
    const int bit = families_[k].bits[i];
    applyShowFlag(on ? (diagram_->show_flag | bit) : (diagram_->show_flag & ~bit));
}

// Ticking goes through the exclusive path, unticking only removes the curve's own bit. Relative
// humidity ticked alone and then unticked therefore hands 0 to setShowFlag.
void TlogpOptionsWidget::onSingleToggled(int k, bool on) {
    if (on) turnFamilyOn(k);
    else onMemberToggled(k, 0, false);
}

// Uses diagram_ without a test, so each caller checks it first.
void TlogpOptionsWidget::applyShowFlag(int flag) {
    diagram_->setShowFlag(flag);
    repaintPhysicsCanvas();
}

void TlogpOptionsWidget::onGroupBoxWaterVaporToggled(bool on) {
    if (on) {
        turnFamilyOn(0);
    } else if (diagram_) {
        // Works on a copy, so that the diagram gets one change with all the family's bits removed.
        int flag = diagram_->show_flag;
        turnFamilyOff(0, flag);
        applyShowFlag(flag);
    }
}

void TlogpOptionsWidget::onGroupBoxThetaToggled(bool on) {
    if (on) {
        turnFamilyOn(1);
    } else if (diagram_) {
        int flag = diagram_->show_flag;
        turnFamilyOff(1, flag);
        applyShowFlag(flag);
    }
}

void TlogpOptionsWidget::onGroupBoxEnergyToggled(bool on) {
    if (on) {
        turnFamilyOn(2);
    } else if (diagram_) {
        int flag = diagram_->show_flag;
        turnFamilyOff(2, flag);
        applyShowFlag(flag);
    }
}

// The numbers are family and member positions in the table: (0, 1) below is the second member of
// the first group, with bit TLOGP_SHOW_QS.
void TlogpOptionsWidget::onCheckBoxQToggled(bool on) { onMemberToggled(0, 0, on); }
void TlogpOptionsWidget::onCheckBoxQsToggled(bool on) { onMemberToggled(0, 1, on); }
void TlogpOptionsWidget::onCheckBoxEToggled(bool on) { onMemberToggled(0, 2, on); }
void TlogpOptionsWidget::onCheckBoxEsToggled(bool on) { onMemberToggled(0, 3, on); }
void TlogpOptionsWidget::onCheckBoxThetaToggled(bool on) { onMemberToggled(1, 0, on); }
void TlogpOptionsWidget::onCheckBoxThetaSeToggled(bool on) { onMemberToggled(1, 1, on); }
void TlogpOptionsWidget::onCheckBoxThetaSesToggled(bool on) { onMemberToggled(1, 2, on); }
void TlogpOptionsWidget::onCheckBoxTdToggled(bool on) { onMemberToggled(2, 0, on); }
void TlogpOptionsWidget::onCheckBoxTsigmaToggled(bool on) { onMemberToggled(2, 1, on); }
void TlogpOptionsWidget::onCheckBoxTsigmasToggled(bool on) { onMemberToggled(2, 2, on); }
// Single curves have just member 0, so the family number is enough.
void TlogpOptionsWidget::onCheckBoxRHToggled(bool on) { onSingleToggled(3, on); }
void TlogpOptionsWidget::onCheckBoxFToggled(bool on) { onSingleToggled(4, on); }
void TlogpOptionsWidget::onCheckBoxTwToggled(bool on) { onSingleToggled(5, on); }
