#include "frontend/cli/terminal_message_boxes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>

#include "frontend/cli/blocking_input.h"
#include "frontend/cli/repeated_close_confirmation.h"
#include "platform/close_signals.h"
#include "platform/virtual_clock.h"
#include "ui/form_description.h"

namespace varnholt {
namespace {

// The terminal's UI pieces around one message box, shown from the UI loop (this thread).
struct Terminal {
    explicit Terminal(bool answerAutomatically = false, bool endsOnCloseRequest = true)
        : form(loop, out, ConsoleRedraw::Escapes),
          input(keyboard,
                [this] {
                    loop.Wake();
                    std::lock_guard lock(mutex);
                    arrived.notify_all();
                }),
          boxes(loop, form, input, answerAutomatically, endsOnCloseRequest) {
        form.Show();
    }
    // The reader must be done with the keyboard before it goes.
    ~Terminal() {
        keyboard.End();
        while (!input.Ended()) {
            input.TryNext();  // a line typed after the box had closed
            std::unique_lock lock(mutex);
            arrived.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    BoxAnswer Ask(const std::string& text, const std::string& caption, BoxButtons buttons) {
        BoxAnswer answer = BoxAnswer::Cancel;
        loop.Post([&] {
            answer = boxes.Show(text, caption, BoxIcon::Error, buttons);
            loop.Quit(0);
        });
        loop.Run([] {});
        return answer;
    }

    // Members are built in this order and destroyed in reverse. The form takes the loop and the
    // output, and the input's callback uses the loop, the mutex and the condition variable, so all
    // of these must come before the input.
    BlockingInput keyboard;
    std::mutex mutex;
    std::condition_variable arrived;
    UiLoop loop;
    std::ostringstream out;
    TerminalForm form;
    LineInput input;
    TerminalMessageBoxes boxes;
};

TEST(TerminalMessageBoxesTest, DisplayCallsOfOtherThreadsAreServedWhileTheQuestionWaits) {
    Terminal terminal;
    BlockingInput& keyboard = terminal.keyboard;
    std::promise<void> asked;
    std::thread job([&] {
        asked.get_future().wait();
        std::future<void> shown = std::async(std::launch::async, [&] {
            terminal.form.SetProgressPosition(ControlsOfLine(0).progressBar, 50);
        });
        // Frozen, the call would return only once the operator has answered.
        EXPECT_EQ(shown.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // Typed even if the expectation above failed: the question gets its answer, and the
        // future, whose destructor waits for the display call, can finish.
        keyboard.Type("n\n");
    });
    BoxAnswer answer = BoxAnswer::Cancel;
    terminal.loop.Run([&] {
        asked.set_value();
        answer = terminal.boxes.Show("Är du säker?", "Varning", BoxIcon::Error, BoxButtons::YesNo);
        terminal.loop.Quit(0);
    });
    job.join();

    EXPECT_EQ(answer, BoxAnswer::No);
    const std::string shown = terminal.out.str();
    const size_t prompt = shown.find("[Varning] Är du säker?\n");
    // The literal is split after \x1b because a hex escape would otherwise take in the 7 as a
    // further digit. The sequence saves the cursor, goes up one row and clears it; position 50
    // fills 15 of the 30 cells.
    const size_t redrawn = shown.find(
        "\x1b"
        "7\x1b[1A\r\x1b[2KCurrent  Version:   [###############---------------]");
    ASSERT_NE(prompt, std::string::npos);
    ASSERT_NE(redrawn, std::string::npos) << shown;
    EXPECT_LT(prompt, redrawn);  // above the prompt, where the operator is typing
}

struct AnswerCase {
    const char* typed;
    BoxButtons buttons;
    BoxAnswer expected;
};

TEST(TerminalMessageBoxesTest, TypedAnswers) {
    const AnswerCase cases[] = {
        {"j\n", BoxButtons::YesNo, BoxAnswer::Yes},
        {"n\n", BoxButtons::YesNo, BoxAnswer::No},
        {"ok?\nY\n", BoxButtons::YesNo, BoxAnswer::Yes},  // asked again until it is an answer
        {"", BoxButtons::YesNo, BoxAnswer::No},           // the input has ended: the careful one
        {"", BoxButtons::Ok, BoxAnswer::Ok},
    };
    for (const AnswerCase& c : cases) {
        Terminal terminal;
        terminal.keyboard.Type(c.typed);
        // Ending the input up front means a reader finds the end after the typed lines instead of
        // blocking for more.
        terminal.keyboard.End();
        EXPECT_EQ(terminal.Ask("Är du säker?", "Varning", c.buttons), c.expected) << c.typed;
    }
}

TEST(TerminalMessageBoxesTest, AutomaticAnswersAndTheTranslationBesideAChineseText) {
    Terminal terminal(true);  // never typed into
    EXPECT_EQ(terminal.Ask("没有找到 /nv/Channel1.nvm。", "Fel", BoxButtons::Ok), BoxAnswer::Ok);
    const std::string shown = terminal.out.str();
    const size_t heading =
        shown.find("[Fel] 没有找到 /nv/Channel1.nvm。\n    (/nv/Channel1.nvm was not found.)\n");
    ASSERT_NE(heading, std::string::npos) << shown;
    // Searching from the heading onwards also checks that the note of the answer follows the
    // question.
    EXPECT_NE(shown.find("(answered: OK)", heading), std::string::npos);
}

// Ctrl-C while a job's box waits ends the wait with the careful answer, so that the program can
// end; the close question itself waits for its answer.
TEST(TerminalMessageBoxesTest, AJobsBoxGivesWayToACloseRequestButTheQuestionDoesNot) {
    for (const bool jobBox : {true, false}) {
        Terminal terminal(false, jobBox);
        std::promise<void> answered;
        std::thread operatorHand([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            NoteCloseSignal(CloseSignal::Interrupt);
            // Typed only if the box is still open by then.
            answered.get_future().wait_for(std::chrono::seconds(2));
            terminal.keyboard.Type("j\n");
        });
        const BoxAnswer answer = terminal.Ask("Är du säker?", "Varning", BoxButtons::YesNo);
        answered.set_value();
        operatorHand.join();
        EXPECT_EQ(answer, jobBox ? BoxAnswer::No : BoxAnswer::Yes) << (jobBox ? "job" : "question");
        while (TakeCloseSignal()) {
        }
    }
}

TEST(RepeatedCloseConfirmationTest, OnlyASecondRequestWithinThreeSecondsStops) {
    VirtualClock clock;
    UiLoop loop;
    std::ostringstream out;
    TerminalForm form(loop, out, ConsoleRedraw::None);
    RepeatedCloseConfirmation confirmation(clock, form);
    auto ask = [&] {
        return confirmation.Show("Avbryt?", "Varning", BoxIcon::Error, BoxButtons::YesNo);
    };

    EXPECT_EQ(ask(), BoxAnswer::No);
    EXPECT_NE(out.str().find("Press Ctrl-C again within 3 seconds"), std::string::npos);
    clock.Advance(3001);
    EXPECT_EQ(ask(), BoxAnswer::No);  // too late: refused afresh
    clock.Advance(3000);
    EXPECT_EQ(ask(), BoxAnswer::Yes);
    EXPECT_EQ(ask(), BoxAnswer::No);  // a stop is confirmed once
}

}  // namespace
}  // namespace varnholt
