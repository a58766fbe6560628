/*
 * Turns a stored counter into a dance figure and plays it. The counter picks a row of the figure
 * table, the row's track names fetch their points from the animation settings, and the result goes
 * to the dance manager. ShowDance adds a tap trigger and a continuation shared by the tap and the
 * end of the dance.
 */
#include "board/dance/dance_initer.h"

#include "storage/content_records.h"
#include "storage/game_settings.h"

#include <memory>

namespace board {

void DanceIniter::OnDestroy() { instanceView_.Release(); }

// The counter is the row's position, so moving a row changes which figure a saved counter plays.
// The card counts of each row add up to 52, the number of dance cards: row 1 is 13 + 13 + 26. The
// names are the keys for looking up the points in the animation settings.
const std::vector<FigureTrack>& FigureTracks(int counter) {
    static const std::vector<std::vector<FigureTrack>> figures = {
        {{"Star", 52, 5}},
        {{"LeftArrow", 13, 2}, {"RightArrow", 13, 2}, {"CenterCircl", 26, 4}},
        {{"Perimetre", 52, 12}},
        {{"TriangleUp", 26, 7}, {"TriangleDown", 26, 12}},
        {{"Star", 30, 5}, {"Perimetre", 22, 12}},
        {{"Perimetre", 19, 6}, {"Perimetre2", 14, 10}, {"Perimetre3", 11, 8}, {"Perimetre4", 8, 12}},
        {{"PerTraingles1", 26, 6}, {"PerTraingles2", 26, 6}},
        {{"PerTraingles1", 13, 6}, {"PerTraingles2", 13, 6}, {"PerTraingles3", 13, 6}, {"PerTraingles4", 13, 6}},
        {{"ScheduleTraingles1", 26, 12}, {"ScheduleTraingles2", 26, 12}},
        {{"ScheduleTraingles1", 13, 12},
         {"ScheduleTraingles2", 13, 12},
         {"ScheduleTraingles3", 13, 12},
         {"ScheduleTraingles4", 13, 12}},
        {{"ScheduleUp", 26, 9}, {"ScheduleDown", 26, 9}},
        {{"OECDCircl", 26, 12}, {"OECDArrow1", 13, 8}, {"OECDArrow2", 13, 8}},
        {{"VerLine", 26, 8}, {"HorLine", 26, 8}},
        {{"MountUp", 26, 10}, {"MountDown", 26, 10}},
        {{"Fountain", 52, 8}},
        {{"MalteseCross1", 13, 6}, {"MalteseCross2", 13, 6}, {"MalteseCross3", 13, 6}, {"MalteseCross4", 13, 6}},
        {{"BigMalCross1", 13, 4}, {"BigMalCross2", 13, 4}, {"BigMalCross3", 13, 4}, {"BigMalCross4", 13, 4}},
        {{"CirclVerHor1", 26, 6}, {"CirclVer2", 13, 12}, {"CirclHor3", 13, 12}},
        {{"LiliyaLeft1", 13, 6}, {"LiliyaRight2", 13, 6}, {"LiliyaCentr3", 16, 6}, {"LiliyaHor4", 10, 4}},
        {{"CirclLines1", 12, 8},
         {"CirclLines2", 5, 4},
         {"CirclLines3", 5, 4},
         {"CirclLines4", 5, 4},
         {"CirclLines5", 5, 4},
         {"CirclLines6", 5, 4},
         {"CirclLines7", 5, 4},
         {"CirclLines8", 5, 4},
         {"CirclLines9", 5, 4}},
        {{"Atom1", 13, 8}, {"Atom2", 13, 8}, {"Atom3", 13, 8}, {"Atom4", 13, 8}},
        {{"Triquctrum1", 25, 9}, {"Triquctrum2", 9, 10}, {"Triquctrum3", 9, 10}, {"Triquctrum4", 9, 10}},
        {{"Circulation", 52, 26}},
        {{"FourSquare1", 13, 8}, {"FourSquare2", 13, 8}, {"FourSquare3", 13, 8}, {"FourSquare4", 13, 8}},
        {{"QuadroStar1", 26, 10}, {"QuadroStar2", 13, 10}, {"QuadroStar3", 13, 10}},
        {{"Labirint1", 26, 13}, {"Labirint2", 26, 13}},
        {{"Magendovid1", 26, 9}, {"Magendovid2", 26, 9}},
        {{"Hurt1", 26, 13}, {"Hurt2", 26, 13}},
        {{"Peak1", 39, 6}, {"Peak2", 13, 10}},
        {{"Cross1", 13, 8}, {"Cross2", 13, 6}, {"Cross3", 13, 6}, {"Cross4", 13, 6}},
        {{"ThreeCross", 52, 12}},
    };
    static const std::vector<FigureTrack> none;
    return counter >= 0 && counter < static_cast<int>(figures.size()) ? figures[counter] : none;
}

// The figure comes back without its edge lengths, so DancerData::Init must run before it is
// played.
DancerData DanceIniter::FigureFor(int counter) {
    DancerData figure;
    const storage::AnimationSettings& tracks = storage::AnimationSettings::Instance();
    for (const FigureTrack& t : FigureTracks(counter)) {
        std::vector<platform::Vec2> points;
        for (const storage::TrackPoint& p : tracks.Track(t.name)) points.push_back({p.x, p.y});
        figure.Add(std::move(points), t.cards, t.lapSeconds);
    }
    return figure;
}

DancerData DanceIniter::GetNextDanceTrack() {
    storage::GameSettings& settings = storage::GameSettings::Instance();
    // A stored counter outside the cycle (a damaged save) starts the cycle again instead of overflowing.
    if (settings.danceCurrentCounter < 0 || settings.danceCurrentCounter >= settings.danceTotalCounter)
        settings.danceCurrentCounter = 0;
    DancerData figure = FigureFor(settings.danceCurrentCounter);
    // Moved on before the figure is checked, so an invalid one doesn't hold up the cycle. With a
    // total of 31, counter 30 plays the last figure and stores 0.
    settings.danceCurrentCounter += 1;
    if (settings.danceCurrentCounter >= settings.danceTotalCounter) settings.danceCurrentCounter = 0;
    return figure;
}

bool DanceIniter::Show(platform::Node& slot, std::function<void()> callback) {
    DancerData figure = GetNextDanceTrack();
    // Init measures the tracks, and the manager's steps rely on those lengths. When this returns
    // false, the callback is not kept and won't run.
    if (!figure.Init() || !manager) return false;
    manager->Init(slot, std::move(figure));
    manager->Run(std::move(callback));
    return true;
}

void DanceIniter::Hide() {
    if (manager) manager->DanceStop();
}

void DanceIniter::ShowDance(platform::Node& removedPile, std::function<void()> action) {
    // The tap and the end of the dance share one continuation that runs only once.
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    auto finish = [this, pending] {
        if (hideTriggers) hideTriggers();
        Hide();
        // After a tap, Hide starts the fly-out and the action runs at once. When the fly-out ends,
        // the manager calls this again and finds nothing pending.
        if (!*pending) return;
        // Emptied before the call, so a finish that comes in while the action runs can't run it
        // twice.
        std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        run();
    };
    // The trigger goes up before the dance is tried; if no dance starts, the tap is what runs the
    // action.
    if (showTrigger) showTrigger(finish);
    Show(removedPile, finish);
}

} // namespace board
