#pragma once
// The story whose saved states the snapshot fuzzer loads: variables, visit
// and turn counts, random numbers, a shuffle, a thread, tunnels, a function,
// a list and tags, so that every record of a saved state holds something.

namespace fernhollow::fuzz {

inline constexpr const char* snapshot_story_source = R"(VAR gold = 0
VAR mood = "calm"
LIST weather = sunny, (rain), fog
-> gate
=== gate ===
The gate {~creaks|groans|sighs}. You carry {gold} gold. # place: gate
<- rumours
* [Walk in] -> walk -> square
* [Wait] # patient
    ~ weather = fog
    ~ mood = "uneasy {gold}"
    Mist rises: {weather}. # mist
    -> gate
+ {gate > 2} [Leave] -> leaving
=== rumours ===
* [Listen] The crowd whispers {~of dragons|of taxes}.
    ~ gold = gold + RANDOM(1, 3)
    -> square
=== walk ===
You walk {RANDOM(1, 100)} steps.
~ gold += 1
->->
=== square ===
The square{TURNS_SINCE(-> gate) > 1:, quiet}. Mood: {mood}. {weather ? fog: Fog.}
* [Buy bread] -> counter("bread") -> square
* [Count coins] You count {coins(gold)}. -> square
* [Go back] -> gate
* -> leaving
=== counter(item) ===
~ gold -= 1
You buy {item}.
->->
=== function coins(n) ===
~ return "{n} coins"
=== leaving ===
You leave with {gold} gold, mood {mood}, weather {weather}.
-> END
)";

}  // namespace fernhollow::fuzz
