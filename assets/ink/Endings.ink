// The three ways the bell's story can end, chosen in the tower on the last
// night (the fourth ending, in the Swallow, belongs to the cave). Each ends
// with a line of its own, so that the explorer tells the endings apart by it.

=== Museum ===
“It’s what I was sent to do,” you say. Tamsin nods slowly, as if that answers something, though not the question she asked. {trust > 0: She puts her hand on the bell one more time. “Mind her lip,” she says. “It chips.”|She does not look at you again.}
On Monday the crane comes up from the dam. {pike: Abel Pike is driving it, and he does not meet your eye.} Mercy comes down out of her tower on a chain, turning slowly, like a leaf coming off a beech. {rings > 0: The village stands in the lane to watch, because you rang her, and so they knew.}
* [Walk down the tower stair behind her]
    -> Museum.papers

= papers
You sign for Mercy on the Tuesday, in the site office at the dam, with a pen that does not work until you shake it. The clerk blots your name and files it.
{Mill.promised: That evening you write to the Board about Hollis, a careful letter, and then a second one when they do not answer the first.|That evening you write your report: the line, the stakes, the weights, the dimensions of a tower door.} You find that you have written the word bell eleven times, and never once her name.
* [Years later]
    -> Museum.after

= after
You go back to Carrow with your field book full and your stakes all driven. In the spring the water comes up the valley exactly as you said it would, and stops exactly where you said, and everyone agrees that it was a very good piece of work.
The Carrow Museum of Civic Antiquities is warm and smells of floor polish. Mercy stands on a plinth at the top of the main stair, under a glass roof, with a brass rope round her to keep the children off.
The card beside her gives her weight and her date and the name of a valley that is now a reservoir. {copied: You have sent them the names from the Swallow three times. They have never put them up.|It does not say who rang her.} {Mill.promised: Hollis, who has your old job now, meets you there sometimes on a Sunday.}
{by_the_book > 2: You were promoted for Fernhollow. You have never been able to say the word at dinner parties.|You left the Board the next year, and have drawn no lines since but the ones in other people’s gardens.}
Sometimes, when the hall is empty, you put one finger against her lip, and feel for the hum. There is none. She has never been rung here.
-> END

=== Drowned ===
“She stays,” you say. “I’ll certify her cracked past moving. They won’t want a cracked bell in a museum.” {by_the_book > 1: It is the first lie you have ever written in a field book, and your hand is perfectly steady.|It is not even much of a lie. She is old, and the tower is older.}
Tamsin gets up off her box, stiffly, and puts her arms round you. She smells of candle wax and wet wool. “The drowned will know their way,” she says. “That’s all I wanted.”
She goes down the stair ahead of you, one step at a time, and at the bottom she turns and looks back up into the dark of the tower, and says goodnight to the bell as if it were a child.
* [Go down and write the certificate]
    -> Drowned.papers

= papers
You write it that night at Nell’s kitchen table, with Nell holding the candle and pretending not to read over your shoulder. Bell of St. Aldric’s, Fernhollow. Cracked through the crown. Not fit for removal or display.
The Board’s reply comes in a week, one line long: the bell is to be left in place. Nell pins it to the wall of the empty taproom beside the price of a pint, where it stays until the water comes up and takes them both.
* [Stay to watch the water come in]
    ~ saw_flood = true
    You take a room at the dam and walk up to the rim every evening. The water comes up the valley a foot a day, brown and unhurried, into the mill, over the street, round the knoll, until one evening only the top of the tower is left. Then the water closes over the bell chamber, and Mercy rings once underneath it, or you think she does.
    * * [Years later]
        -> Drowned.after
* [Years later]
    -> Drowned.after

= after
In the ninth summer of the reservoir there is a drought. The water goes down and down, and the newspapers print photographs of a church tower standing up out of a brown lake like a thumb.
{saw_flood: You have watched it come up, and now you watch it go down, as if the hollow were breathing out.}
You hire a boat at the dam. {pike: The boatman is Abel Pike, grey now, and he will not take your money.} You row out to the tower and put your shoulder to the louvres and look in. Mercy is still there, green and gold, hung in the dark above water that has come down to meet her.
{copied: You read her the names from your field book, every one of them, and your voice goes out over the water and does not come back.}
There is a little wind on the lake. It finds the bell, for the first time in nine years, and she answers it very softly, the way she always did, and you sit in the boat and listen until the light goes.
-> END

=== Ringing ===
You run down through the rain to the mill and hammer on the door, and Hollis comes up the lane with you in his shirt, laughing like a boy. The two of you take the rope together. {Mill.truth: “You told me the truth about Carrow,” he shouts over the bell. “So I’ll tell you one. I’m not going for the trams.”}
You ring her until dawn. Lights come on all over the hollow, even in houses that have no one in them, or so it seems to you afterwards. By morning the Board has heard, all the way to Carrow, and by Monday you no longer work for it.
* (faced) [Face the Board’s men yourself]
    -> Ringing.papers
* [Let Hollis do the talking]
    -> Ringing.papers

= papers
Two of them come up from Carrow in a motor car, in overcoats, with a typed letter. {Ringing.faced: You meet them at the lych-gate and hear them out.|Hollis meets them at the lych-gate and tells them, very civilly, exactly what Fernhollow thinks of the Board.} They take back the Board’s badge, the level, and the bundle of stakes you did not drive.
Hollis watches from the mill door. When the car has gone he comes over with the chain, which they forgot, and holds it out to you. “You’ll want this,” he says, “wherever you’re going. I’m coming too.”
* [Take the chain]
    ~ kept_chain = true
    It is heavier than you remember. You sling it over your shoulder, and the two of you walk up the lane without looking back.
* [Tell him to keep it]
    “It’s yours now,” you say. He looks at it, and at you, and wraps it round his arm like a rope of office.
- (onward)
* [Years later]
    -> Ringing.after

= after
You walk out of Fernhollow on the Thursday by the fern path, the way you came, with Hollis carrying the chain. At the top you turn and look back, and the white stakes you did drive are still standing round the hollow, waiting for their water.
Mercy went to the museum in the end; you could not stop that, only make it late. But the story of the night she was rung till dawn went with her, and is printed on her card, which is more than bells usually get.
Hollis is a surveyor now, a good one, with {kept_chain: a chain of his own. You still carry the old one|the Board’s old chain, which he says is the best he ever used}. {copied: He keeps your copy of the Swallow names in his field book, folded very small.} Every year on the first of December the two of you walk up to the rim above the reservoir and stand among the beeches, saying nothing much.
The leaves come down past you. Below, the water lies flat and grey in the palm of the hollow, and you both listen, as people do who have once heard a bell ring all night, for something under it that is not quite a sound.
-> END
