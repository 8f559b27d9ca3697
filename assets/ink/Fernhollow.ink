// Fernhollow: a surveyor comes to mark the waterline of a valley that the
// city is about to drown, and has to decide what becomes of its bell.
//
// Every passage, its choices included, must fit the player's text panel,
// which does not scroll: keep passages short and end them in choices.

INCLUDE Endings.ink

CONST WATERLINE = 212

VAR route = "road"          // how you came down into the hollow
VAR pike = false            // drank the foreman's tea, and heard his warning
VAR saw_swallow = false     // dropped a pebble into the Swallow on the way down
VAR lantern = false         // took Nell's lantern out at midnight
VAR trust = 0               // how far Tamsin Reed trusts you
VAR hollis = 0              // how far Hollis Cotter counts on you
VAR by_the_book = 0         // how closely you keep to the Board's letter
VAR stakes = 0              // white stakes driven along the line
VAR rings = 0               // times you pulled Mercy's rope on the last night
VAR copied = false          // copied the names in the cave into your field book
VAR saw_flood = false       // stayed in the hollow to watch the water come in
VAR kept_chain = false      // took the chain Hollis saved for you

-> Fall

// How deep the new water will stand over a thing this many feet above datum.
=== function depth_at(height) ===
{ height < WATERLINE:
    ~ return WATERLINE - height
- else:
    ~ return 0
}

// One chain's length of the line, with its stake. Used as a tunnel wherever
// the work interrupts the story, and returns to it.
=== measure ===
~ stakes++
{ stopping:
- You run the chain out, sixty-six feet of it, sight along the level, and drive a white stake where the water will stop.
- Another chain, another stake. The white heads go off along the hillside like a line of gulls that have settled to rest.
- {&Another chain, and another stake.|One more stake, then the next.|The chain, the level, the mallet.} {~Your hands are red with cold.|The mallet has rubbed a blister into your palm.|Somewhere a crow is laughing at you.}
}
->->

=== Fall ===
The beeches on the rim of Fernhollow are letting go of their leaves. They come down past you in ones and twos, turning slowly, as if each had been asked a question and was thinking it over all the way to the ground.
Below you the hollow opens like a cupped hand. Bracken the colour of rust fills it to the brim, and in the palm of it sit a few grey roofs, a mill on a thread of river, and a church on a knoll with a squat stone tower.
You carry a chain of sixty-six feet, a level, a bundle of white stakes and a letter from the Carrow Water Board. By the first of December all of it, roofs and river and tower, is to be under water.
You have drawn lines like this before, across sheep runs and gravel pits, and never once thought about what lay on the wrong side of them. A line is only a line. That is what you tell yourself, standing on the rim with the leaves coming down.
- (rim) {rim > 1: You fold the letter along its creases and look down at the hollow again.}
* (letter) [Read the Board’s letter again]
    “To the Surveyor,” it begins, in a clerk’s upright hand. “You will proceed to Fernhollow and establish the line of {WATERLINE} feet above datum, marking it with stakes at intervals of one chain. You will further certify the bell of St. Aldric’s for removal to the Carrow Museum of Civic Antiquities.”
    It is signed by a man you have never met, on behalf of a city of ninety thousand thirsty people who have never heard of this place.
    -> rim
* [Take the road down]
    ~ route = "road"
    -> Descent.road
* [Take the fern path]
    ~ route = "ferns"
    -> Descent.ferns

=== Descent ===
= road
The road takes the long way round, down the open end of the valley where the dam is growing. It is a raw grey wall already, higher than a house, with scaffolding on its face and men on the scaffolding, small as ants on a sugar bowl.
A foreman in a canvas coat sees the Board’s badge on your satchel and comes over with a tin mug of tea. “Abel Pike,” he says. “You’ll be the one who draws the line.” He holds the mug out and waits.
* “Thank you[.”],” you say, and you drink it standing, the way he does.
    ~ pike = true
    “Word of advice,” Abel says, taking the mug back. “They’ll have told you to take the bell. Don’t measure the tower while the old woman is watching. She rings it for every house we empty.”
* [Nod to him and walk on]
    He shrugs and pours the tea back into its can. You feel his eyes between your shoulders most of the way to the first houses.
- -> Village

= ferns
The fern path drops off the rim into bracken that closes over your head within a dozen steps. It is like walking down through a brown sea. Twice your boots go out from under you and you sit down hard, and the ferns shake their heads over you.
At the bottom of the steepest pitch you hear water, and then you hear it stop. A brook comes out of the ferns, runs a few yards over bare grey stone, and pours into a black mouth in the ground.
* [Kneel and drop a pebble in]
    ~ saw_swallow = true
    You choose a pebble, hold it over the dark and let it go. You count to ten. You never hear it land. When you stand up your knees are shaking, and you tell yourself it is the cold.
* [Keep your eyes on the path]
    You step around the hole without looking into it, the way you would step around a sleeping dog.
- -> Village

=== Village ===
The village of Fernhollow is one street long. Half its houses are already empty, their doors taken off for firewood and their windows open to the weather, so that walking down the street is like walking past a row of people with their mouths open, about to say something.
{route == "road": A dog follows you from the dam as far as the first house, then sits down in the road and will come no further.|The bracken has come down off the hill into the gardens, as if it had heard the news before anyone.} At the far end, under a painted sign of a lamb holding a lantern in its mouth, there is smoke from a chimney.
* [Go in out of the cold]
    -> Lantern

=== Lantern ===
The Lamb and Lantern is the last inn in Fernhollow, and very nearly the last building with its roof on. A woman with flour to the elbows looks up from the bar, and then down at your boots, which are {route == "ferns": green to the ankle with fern|white with the dust of the dam road}.
“Nell Cotter,” she says. “There’s a room made up. I suppose you’ll want it, whatever you’ve come to do to us.”
The taproom has been half packed already. There are pale squares on the walls where pictures hung, and a tea chest by the door full of pewter wrapped in newspaper. Only the fire is carrying on as though nothing were the matter.
She sets a bowl of stew in front of you and stands with her arms folded while you eat. You understand that you are allowed to ask her two things.
- (talk)
{!|Nell fills your cup again without being asked.}
{talk > 2: -> Night}
* (ask_bell) [Ask about the bell in the church tower]
    “Mercy,” Nell says. “That’s her name, cast round her lip. Tamsin Reed has rung her every evening since the old sexton died, and since the Board’s men came she rings her at midnight too. One stroke for every house they empty.”
    She nods at the black window. “You’ll hear it. Everyone hears it. Nobody says anything.”
    -> talk
* (ask_who) [Ask who else is still living here]
    “Tamsin, up at the church. Old Ashby at the top farm — until tomorrow. Me.” She wipes a glass that is already clean. “And my boy Hollis, down at the mill, who thinks the water is the best thing that ever happened to Fernhollow, because it means he can leave it.”
    “He’ll ask you for work,” she says. “He asks everyone for work.”
    -> talk
* (ask_where) [Ask where she will go in the spring]
    “My sister’s, in Carrow. Two rooms over a tailor’s shop.” She looks round the taproom as if she were measuring it for a coffin. “I’ll take the sign with me, the lamb and the lantern both. The Board can have the rest for the fishes.”
    -> talk

=== Night ===
Your room is under the eaves, with a bed that dips in the middle like the hollow itself. You lie in the dip and listen to the old house settle its bones.
At midnight a bell strikes once across the valley. It is a low, round note, and it goes on longer than seems possible, until you cannot tell whether you are still hearing it or only remembering it.
* [Go to the window]
    There is a light in the church tower, small and yellow, moving. Someone is up there with a lamp. On the landing outside your door Nell has left a lantern and a box of matches, as though she knew.
    * * [Take the lantern and go out]
        ~ lantern = true
        -> knoll
    * * [Watch until the light goes out]
        -> watch
* [Pull the blanket over your head]
    You tell yourself you have heard church bells before. It is a long time before you sleep.
    -> Morning

= watch
You watch for a long time. The light goes out at last, and the dark comes back whole. Your candle is still burning, and your field book is on the chair.
* [Write to the Board by candlelight]
    ~ by_the_book += 1
    You write that you have arrived, that the weather is fair, that the work will be done on time. You do not mention the bell. The letter looks very small and very certain.
* [Blow out the candle and lie awake]
    You lie in the dip of the bed in the dark and think about a bell that rings once for every emptied house, and about who will ring it for the last one.
- -> Morning

= knoll
The lane up to the church is steep and cobbled, and the lantern throws your shadow ahead of you like a long coat. The church door stands open. At the top of the tower stair an old woman sits on a box beside the bell, one hand flat against its side, the way you would keep a horse calm.
“You’re the Board’s,” she says, without turning round. “Tamsin Reed. That one was for the Wrens, at the bottom of the street. They went this afternoon.”
* “Why ring it at midnight?”
    “Because in the day they’d stop me,” she says. “And because at midnight the hollow is listening.” She looks at you properly for the first time. “You ask straight questions. Good.”
    ~ trust += 1
* [Say nothing, and listen to the bell hum]
    You sit down on the top step. The bell is still humming, very faintly, under her hand. After a while Tamsin nods, as if you had said something sensible.
    ~ trust += 2
- She sends you down the stair before the cold gets into you. “Mercy weighs a ton and a half,” she calls after you. “Your museum will want a bigger door.”
-> Morning

=== Morning ===
The morning comes in grey and wet. Nell gives you bread and a boiled egg and says the rain will hold off until the afternoon and not a minute longer. One dry morning, then. {lantern: Her lantern stands by the door where you left it, still smelling of hot tin.}
From the inn door you can see the whole of your work laid out: the river low down with the mill on it, the knoll with its tower, and up in the fold of the hill the dark seam of fern where the brook goes under. The line will have to run round all of it before the week is out.
Where will you run your chain first?
* [The mill, where the water will be deepest]
    -> Mill
* [The church on its knoll]
    -> Knoll
* [The fern bottom, where the brook goes underground]
    -> Bottom

=== Mill ===
The mill stands at the lowest point of the hollow, where the river slows and widens before it runs on to the dam. You set up the level on the bank and read the staff: the hub of the wheel stands at 171 feet. When the water comes it will stand {depth_at(171)} feet over the wheel, and fish will swim in and out of the buckets.
-> measure ->
The mill has stopped working already. Its door is propped open with a millstone too heavy to take away, and inside, the dust of a hundred years of flour hangs in the light and does not settle, as if it too had been told to wait.
A young man comes out of the mill with a sack on his shoulder and stops when he sees you. “You’re the surveyor. I’m Hollis,” he says. “I can carry a chain. I can read a staff. I can do sums in my head faster than anyone at the dam.”
* (promised) “I’ll put your name to the Board[.”],” you tell him. “They’ll need chainmen in Carrow.”
    ~ hollis += 2
    He goes red to the ears, and then pretends that he has not.
* [Tell him the Board takes nobody from the valley]
    ~ by_the_book += 1
    ~ hollis -= 1
    “That’s the rule,” you say. He looks at you as though you had made the rule up yourself, this morning, to spite him.
- He carries the chain for you anyway, because it is there and his hands want something to do. At noon you sit on the mill steps with your bread, and he asks you what Carrow is like.
* (truth) [Tell him the truth about Carrow]
    “Loud,” you say. “Crowded. Nobody knows your name, and nobody wants to. The water tastes of pipes.” He listens to all of it, frowning, as if it were a sum he meant to check later.
    ~ hollis += 1
* [Tell him what he wants to hear]
    You tell him about the trams, the lit windows, the dance halls that stay open until two. His face opens like a door. You feel as though you have sold him something.
- -> Afternoon

=== Knoll ===
The church of St. Aldric sits on its knoll like a hen on a clutch of graves. You set the level by the lych-gate and read the staff. The church floor stands at 204 feet, the bell chamber at 209. The water will close over Mercy by {depth_at(209)} feet.
{Night.knoll: Tamsin is in the porch, knitting something grey. She lifts a needle to you, as if you were a neighbour.|An old woman is in the porch, knitting something grey. She watches you the way a cat watches a dog it has not yet made up its mind about.}
The letter wants the bell measured for its crate. {pike: Abel Pike’s advice comes back to you, too late to be comfortable.}
* [Climb the tower and measure the bell]
    ~ by_the_book += 1
    ~ trust -= 1
    You measure Mercy’s mouth, her height, the thickness of her lip. Up close she is green and gold, and there are words cast round her shoulder, worn almost smooth.
    * * [Read the words]
        “I CALL THE LIVING HOME, AND THE DROWNED.” You read it twice. When you come down the porch is empty, and the knitting is lying on the bench like a message.
    * * [Write down the figures and nothing else]
        Inches, hundredweights, the width of the tower door. When you come down the porch is empty, and the knitting is lying on the bench like a message.
* [Leave the tower for another day]
    ~ trust += 1
    You fold the tape away. The needles stop for a moment, then go on. “Sit,” says the woman in the porch, and you sit.
    * * [Ask what she is knitting]
        “A shawl for the bell,” she says, quite seriously. “It’s cold in the water.”
    * * [Watch the rain come over the rim]
        You sit together and watch the rain walk down the far side of the hollow, field by field, taking its time.
- Later {Night.knoll: Tamsin|the old woman, who says her name is Tamsin Reed as though you ought to have known it,} walks you round the graves, naming them as if they were still at home: Reeds and Cotters and Ashbys, and a whole row of stones from the same wet year.
* [Ask her about that year]
    “Seventeen seventy-one. The river came up in a night and took half the hollow,” she says. “They cast Mercy after, from the pots and pans of the ones who were left. So the drowned would know their way back.”
    ~ trust += 1
* [Ask her where she will go]
    “Go?” She looks at you as if you had asked where the hill will go. “I was born two hundred and six feet above datum, surveyor. I expect I’ll die at about the same height.”
- -> Afternoon

=== Bottom ===
The brook comes down out of the ferns and runs into the ground at the place Nell calls the Swallow. {saw_swallow: You know it already. Your pebble is somewhere down there, still falling.|It is a mouth of black rock in a fold of grey stone, wide enough to take a cart.} All the water of the upper hollow goes into it, and none of it ever comes out that anyone has seen.
Cold air breathes up out of the hole. There are footholds cut into the rock on the near side, very old, going down. {lantern: Nell’s lantern is in your satchel, where you put it this morning without quite knowing why.|You have brought no light with you.}
The Board’s engineers have marked this place on their plans with a neat blue circle and the word ‘sink’. You wonder whether any of them ever stood here, and felt the hollow breathing out against their faces.
* [Climb down into the Swallow]
    { lantern:
        -> Swallow.cave
    }
    -> Swallow.dark
* [Mark the edge with a stake and go no further]
    -> measure ->
    You stand a while at the edge afterwards, listening to the brook go down into the dark. Then you pick up your level and climb back up through the ferns to the village.
    -> Afternoon

=== Swallow ===
= cave
Nell’s lantern shows you the way. The footholds go down thirty feet to a ledge, and from the ledge a passage runs beside the brook, which has quietened into a black channel that seems hardly to move.
On the wall above the water someone has cut letters with a chisel, deep and square: 1771. THE WATER CAME. WE CAME BACK. Under them are names, dozens of them. Reeds. Cotters. Ashbys.
And beside the names, a line. A level line, cut true across the rock, with a figure beside it.
* [Copy the names into your field book]
    ~ copied = true
    It takes you an hour. Your lantern burns low. When you have finished you have a page of names that nobody in Carrow will ever read, and you find that you do not mind.
* [Touch the line, and leave it be]
    You lay your fingers in the groove. Someone stood here with a level once, as you do, and marked where the water reached, and went home and rebuilt.
- You climb out into daylight with your hands numb and your head full of other people’s handwriting.
-> Afternoon

= dark
There is light enough at the top, and then there is grey, and then there is nothing at all. You go down by feel, one foothold and then the next, with the cold air breathing on your neck and the brook talking to itself below.
* [Feel with your foot for the next hold]
    Your foot finds stone, and then it does not.
* [Call out, to hear how deep it goes]
    Your voice goes down ahead of you and does not come back, and in listening for it you lose your grip.
- It is a long way. You have time, on the way down, to think of the white stakes you never drove and the letter in your coat, and of how the water will come in the spring and fill the hollow and find you here, and go on over you, patient as ever.
Far above, a bell is ringing. It is not for you, and then, at the very end, you think that it is.
-> END

=== Afternoon ===
The rain comes at two, exactly as Nell promised. You spend the rest of the day driving stakes along the {WATERLINE}-foot line, through gardens and a hen run, and across the doorstep of a cottage whose door has already gone for firewood.
-> measure ->
-> measure ->
{ stakes:
- 2: Two stakes today, and you are wet to the skin for them.
- 3: Three stakes today. Behind you the line of white heads runs round the hollow like a tide mark waiting for its tide.
- else: The line is marked.
}
* [Walk back through the village]
    -> Afternoon.dusk

= dusk
Dusk comes early under the rain. On your way back you pass the Ashby farm cart, stopped in the lane with everything the Ashbys own roped onto it: beds and chairs, a clock face down, a mangle, a cage with two wet hens in it looking at you with great indignation.
Further on, in the doorway of a cottage that has no door, a cat sits washing itself, as though it meant to stay whatever anybody decided. You think of the white stakes standing out there behind you in the rain, and of the water that will come up to meet them, very slowly, and stop exactly where you said.
* [Go in to the meeting]
    -> Meeting

=== Meeting ===
Nell has called a meeting in the taproom, the last one Fernhollow will hold. There are five of them besides you: Nell, Hollis, Tamsin and old Ashby’s two grown sons. You sit by the fire, steaming, and everyone is looking at you. {Lantern.ask_bell: You know by now what they want to hear about.}
The Ashby sons sit with their caps on their knees. Hollis stands by the door as if he might be needed somewhere else at any moment. Tamsin has the best chair, by right, and has not taken off her wet shawl.
“Well,” Nell says. “What’s to become of her? Of Mercy?”
* {Mill.promised} [Tell them Hollis will have work in Carrow]
    ~ hollis += 1
    Hollis stands up, and then does not know what to do with himself standing, and sits down. Nell looks at you for a long time. “That’s not what I asked,” she says, “but thank you.”
* {Swallow.cave} [Tell them about the names in the Swallow]
    ~ trust += 1
    You tell them about the carved date and the names under it. For a while nobody speaks at all.
    Then the elder Ashby laughs, short and astonished, and says that his grandfather always swore it was true, and that nobody ever believed a word the old man said.
* {by_the_book >= 2} [Read them the Board’s letter]
    ~ by_the_book += 1
    You read it out, every word, in the clerk’s voice. {Fall.letter: You know it nearly by heart.} When you finish, Tamsin gets up without a word and goes out into the rain.
    * * [Go after her]
        ~ trust += 1
        You catch her up at the lych-gate. You do not say you are sorry, and she does not say it is all right, but she lets you walk her home.
    * * [Let her go]
        The door bangs behind her. Nell takes the letter out of your hand, reads it again to herself, and gives it back.
* -> quiet
- -> Tower

= quiet
You have nothing to tell them that they want to hear, so you tell them nothing. The fire talks for you.
* [Sit on by the fire]
    One by one they leave you there: the Ashbys, then Hollis, then Nell with a candle. Tamsin goes last, without a word.
* [Walk Hollis back to the mill]
    He says nothing all the way down the lane, and then at the mill door he says, “She’ll not let them have it, you know,” and goes in.
- -> Tower

=== Tower ===
At midnight the bell does not ring. You wait for it, and the silence is worse than the note. {lantern: You take Nell’s lantern again without asking.|You find the lantern on the landing and take it.} The lane to the church is running with rain.
Tamsin is in the bell chamber, sitting on her box with her hands in her lap. She does not get up. {trust > 1: “I hoped you’d come,” she says.|She looks at you as if you were the weather, and about as welcome.} “They’ll come for her on Monday with a crane from the dam. You’ll sign for her. So you decide.”
- (bell)
+ {rings < 2} [Take the rope and pull]
    ~ rings++
    {Mercy speaks. The note goes out over the hollow and comes back off the rim, and in every empty house along the river something answers it.|Again. The rope burns your hands. Below you, one by one, lights come on in the inn.}
    -> bell
* [Tell her the bell must go to Carrow]
    -> Museum
* {trust >= 2} [Tell her Mercy will stay with the hollow]
    -> Drowned
* {hollis >= 2} [Send for Hollis, and ring her until morning]
    -> Ringing
