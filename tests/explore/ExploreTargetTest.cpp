#include "editor/TransferRig.h"
#include "explore/TExploreForm.h"

#include <QComboBox>

namespace {

using TReply = SynthPeer::TReply;

class ExploreTargetTest : public TransferRig {
protected:
    TExploreForm& OpenExplore() {
        TExploreForm& explore = Form->OpenExplore();
        QComboBox& target = explore.TargetChoice();
        target.setCurrentIndex(target.count() - 1);
        return explore;
    }
};

} // namespace

// The edit buffer as a target is asked for each time and stored nowhere; a bad answer takes no
// step and says why.
TEST_F(ExploreTargetTest, TheEditBufferIsReceivedForNudgeAndABadAnswerTakesNoStep) {
    XPatch heard;
    ResetPatch(heard, 0);
    heard.Release() = 0;
    heard.Octave() = 2;
    Synth.Serve(); // the start-up's dump first, which the edit buffer then replaces
    Synth.SetMemory(EditBufferNumber, heard);
    TExploreForm& explore = OpenExplore();
    const XPatch before = Patch(0);
    SentSinceLast();

    explore.NudgeCurrent(); // 25 % toward it; lists keep their entry below 50 %
    EXPECT_EQ(Patch(0).Release(), before.Release() - (before.Release() + 2) / 4);
    EXPECT_EQ(Patch(0).Octave(), before.Octave());
    EXPECT_EQ(Patch(0).Name, before.Name);
    EXPECT_EQ(Form->Edits().Steps().UndoCount(), 1u);
    const Messages sent = SentSinceLast();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), BuildRequest(EditBufferNumber, 0));
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty());

    Synth.SetReply(EditBufferNumber, TReply::BadChecksum);
    const XPatch nudged = Patch(0);
    explore.NudgeCurrent();
    EXPECT_EQ(Patch(0).Data, nudged.Data);
    EXPECT_EQ(Form->Edits().Steps().UndoCount(), 1u);
    EXPECT_EQ(Dialogs.ErrorBoxes.size(), 1);
}
