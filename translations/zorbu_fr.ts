<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>A player for Amiga tracker modules.

Copyright (C) 2026 the ZORBU authors.</source>
        <translation>Un lecteur de modules de tracker Amiga.

Copyright (C) 2026 les auteurs de ZORBU.</translation>
    </message>
    <message>
        <source>About ZORBU</source>
        <translation>À propos de ZORBU</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ZORBU Version %1</source>
        <translation>ZORBU version %1</translation>
    </message>
</context>
<context>
    <name>CAudioSetupDlg</name>
    <message>
        <source>11025 Hz; 8 Bit; Mono</source>
        <translation>11025 Hz ; 8 bits ; mono</translation>
    </message>
    <message>
        <source>11025 Hz; 8 Bit; Stereo</source>
        <translation>11025 Hz ; 8 bits ; stéréo</translation>
    </message>
    <message>
        <source>11025 Hz; 16 Bit; Mono</source>
        <translation>11025 Hz ; 16 bits ; mono</translation>
    </message>
    <message>
        <source>11025 Hz; 16 Bit; Stereo</source>
        <translation>11025 Hz ; 16 bits ; stéréo</translation>
    </message>
    <message>
        <source>22050 Hz; 8 Bit; Mono</source>
        <translation>22050 Hz ; 8 bits ; mono</translation>
    </message>
    <message>
        <source>22050 Hz; 8 Bit; Stereo</source>
        <translation>22050 Hz ; 8 bits ; stéréo</translation>
    </message>
    <message>
        <source>22050 Hz; 16 Bit; Mono</source>
        <translation>22050 Hz ; 16 bits ; mono</translation>
    </message>
    <message>
        <source>22050 Hz; 16 Bit; Stereo</source>
        <translation>22050 Hz ; 16 bits ; stéréo</translation>
    </message>
    <message>
        <source>44100 Hz; 8 Bit; Mono</source>
        <translation>44100 Hz ; 8 bits ; mono</translation>
    </message>
    <message>
        <source>44100 Hz; 8 Bit; Stereo</source>
        <translation>44100 Hz ; 8 bits ; stéréo</translation>
    </message>
    <message>
        <source>44100 Hz; 16 Bit; Mono</source>
        <translation>44100 Hz ; 16 bits ; mono</translation>
    </message>
    <message>
        <source>44100 Hz; 16 Bit; Stereo</source>
        <translation>44100 Hz ; 16 bits ; stéréo</translation>
    </message>
    <message>
        <source>Audio Setup</source>
        <translation>Réglages audio</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualité :</translation>
    </message>
    <message>
        <source>Audio Path:</source>
        <translation>Dossier audio :</translation>
    </message>
    <message>
        <source>Loop Module</source>
        <translation>Jouer le module en boucle</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Parcourir...</translation>
    </message>
    <message>
        <source>This folder does not exist: File &gt; Open will start in the nearest folder above it.</source>
        <translation>Ce dossier n&apos;existe pas : Fichier &gt; Ouvrir commencera dans le dossier existant le plus proche au-dessus.</translation>
    </message>
    <message>
        <source>This is a file, not a folder: File &gt; Open will start in the folder that holds it.</source>
        <translation>Ceci est un fichier, pas un dossier : Fichier &gt; Ouvrir commencera dans le dossier qui le contient.</translation>
    </message>
    <message>
        <source>Audio Path</source>
        <translation>Dossier audio</translation>
    </message>
    <message>
        <source>Linear (classic)</source>
        <translation>Linéaire (classique)</translation>
    </message>
    <message>
        <source>None (crisp)</source>
        <translation>Aucune (nette)</translation>
    </message>
    <message>
        <source>Sinc (band-limited)</source>
        <translation>Sinc (à bande limitée)</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivée</translation>
    </message>
    <message>
        <source>Amiga 500</source>
        <translation>Amiga 500</translation>
    </message>
    <message>
        <source>Amiga 1200</source>
        <translation>Amiga 1200</translation>
    </message>
    <message>
        <source>Stereo &amp;separation:</source>
        <translation>&amp;Séparation stéréo :</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Classic cross-mix</source>
        <translation>Mélange croisé classique</translation>
    </message>
    <message>
        <source>0 % plays every channel in the middle; 100 % pans channels 1 and 4 left and 2 and 3 right, as the Amiga does.</source>
        <translation>0 % place tous les canaux au milieu ; 100 % envoie les canaux 1 et 4 à gauche, 2 et 3 à droite, comme l&apos;Amiga.</translation>
    </message>
    <message>
        <source>&amp;Interpolation:</source>
        <translation>&amp;Interpolation :</translation>
    </message>
    <message>
        <source>A&amp;miga output:</source>
        <translation>Sortie A&amp;miga :</translation>
    </message>
    <message>
        <source>The Amiga&apos;s own sound: its sound chip&apos;s output and the machine&apos;s filters, in place of the interpolation.</source>
        <translation>Le son propre à l&apos;Amiga : la sortie de sa puce sonore et les filtres de la machine, à la place de l&apos;interpolation.</translation>
    </message>
    <message>
        <source>Classic</source>
        <translation>Classique</translation>
    </message>
    <message>
        <source>ProTracker 2.3</source>
        <translation>ProTracker 2.3</translation>
    </message>
    <message>
        <source>&amp;Playback:</source>
        <translation>&amp;Lecture :</translation>
    </message>
    <message>
        <source>The classic player&apos;s own rules, or the effects as ProTracker 2.3 plays them on an Amiga.</source>
        <translation>Les règles du lecteur classique, ou les effets tels que ProTracker 2.3 les joue sur un Amiga.</translation>
    </message>
    <message>
        <source>Pla&amp;y</source>
        <translation>&amp;Jouer</translation>
    </message>
    <message>
        <source> times</source>
        <translation> fois</translation>
    </message>
    <message>
        <source>Times played</source>
        <translation>Nombre de lectures</translation>
    </message>
    <message>
        <source>, then &amp;fade out over</source>
        <translation>, puis &amp;fondu sur</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>no fade</source>
        <translation>sans fondu</translation>
    </message>
    <message>
        <source>Fade out seconds</source>
        <translation>Secondes de fondu</translation>
    </message>
    <message>
        <source>The song plays that many times, going on across its end as looping does, then fades out; the next song in the queue follows.</source>
        <translation>Le morceau est joué autant de fois, en continuant après sa fin comme en boucle, puis s&apos;éteint en fondu ; le morceau suivant de la file prend la suite.</translation>
    </message>
    <message>
        <source>The folder File &gt; Open and Open Folder start in.</source>
        <translation>Le dossier où commencent Fichier &gt; Ouvrir et Ouvrir un dossier.</translation>
    </message>
    <message>
        <source>Play module files opened from the &amp;desktop</source>
        <translation>Jouer les modules ouverts depuis le &amp;bureau</translation>
    </message>
    <message>
        <source>Makes ZORBU the default application for module files, unless another one is chosen already.</source>
        <translation>Fait de ZORBU l’application par défaut des fichiers de modules, sauf si une autre est déjà choisie.</translation>
    </message>
</context>
<context>
    <name>CHeardStatus</name>
    <message>
        <source>Order %1/%2</source>
        <translation>Position %1/%2</translation>
    </message>
    <message>
        <source>Pattern %1</source>
        <translation>Motif %1</translation>
    </message>
    <message>
        <source>Row %1</source>
        <translation>Ligne %1</translation>
    </message>
    <message>
        <source>Speed %1, tempo %2</source>
        <translation>Vitesse %1, tempo %2</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
</context>
<context>
    <name>CKeyboardShortcutsDlg</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Raccourcis clavier</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Touches</translation>
    </message>
    <message>
        <source>What they do</source>
        <translation>Effet</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Open modules, in place of what the queue holds</source>
        <translation>Ouvrir des modules, à la place du contenu de la file d&apos;attente</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>New: the title becomes Untitled; what plays goes on</source>
        <translation>Nouveau : le titre devient Sans titre ; la lecture continue</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Espace</translation>
    </message>
    <message>
        <source>Play, or stop while a song plays</source>
        <translation>Lecture, ou arrêt pendant la lecture</translation>
    </message>
    <message>
        <source>Ctrl+Left, Ctrl+Right</source>
        <translation>Ctrl+Gauche, Ctrl+Droite</translation>
    </message>
    <message>
        <source>Jump a pattern back or forward</source>
        <translation>Sauter au motif précédent ou suivant</translation>
    </message>
    <message>
        <source>Alt+Left, Alt+Right</source>
        <translation>Alt+Gauche, Alt+Droite</translation>
    </message>
    <message>
        <source>Play the previous or the next file of the queue</source>
        <translation>Jouer le fichier précédent ou suivant de la file d&apos;attente</translation>
    </message>
    <message>
        <source>Media Previous, Media Next</source>
        <translation>Média précédent, Média suivant</translation>
    </message>
    <message>
        <source>The same, from the keyboard&apos;s media keys</source>
        <translation>La même chose, depuis les touches multimédia du clavier</translation>
    </message>
    <message>
        <source>Ctrl+Up, Ctrl+Down</source>
        <translation>Ctrl+Haut, Ctrl+Bas</translation>
    </message>
    <message>
        <source>Volume up or down by 5 %</source>
        <translation>Monter ou baisser le volume de 5 %</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Move between the position slider and the song&apos;s text</source>
        <translation>Passer du curseur de position au texte du morceau</translation>
    </message>
    <message>
        <source>Left, Right, Up, Down</source>
        <translation>Gauche, Droite, Haut, Bas</translation>
    </message>
    <message>
        <source>On the slider: a row back or on (Up is back)</source>
        <translation>Sur le curseur : une ligne en arrière ou en avant (Haut recule)</translation>
    </message>
    <message>
        <source>Page Up, Page Down</source>
        <translation>Page préc., Page suiv.</translation>
    </message>
    <message>
        <source>On the slider: 16 rows back or on</source>
        <translation>Sur le curseur : 16 lignes en arrière ou en avant</translation>
    </message>
    <message>
        <source>Home, End</source>
        <translation>Début, Fin</translation>
    </message>
    <message>
        <source>On the slider: the song&apos;s start, or the start of its last order</source>
        <translation>Sur le curseur : le début du morceau, ou le début de sa dernière position</translation>
    </message>
    <message>
        <source>Ctrl+C, Ctrl+Ins</source>
        <translation>Ctrl+C, Ctrl+Inser</translation>
    </message>
    <message>
        <source>Copy the selected song text, or all of it</source>
        <translation>Copier le texte sélectionné du morceau, ou tout le texte</translation>
    </message>
    <message>
        <source>1 to 9, 0</source>
        <translation>1 à 9, 0</translation>
    </message>
    <message>
        <source>Mute channel 1 to 10, or bring it back</source>
        <translation>Couper le canal 1 à 10, ou le rétablir</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <source>In the queue: play the entry</source>
        <translation>Dans la file d&apos;attente : jouer l&apos;entrée</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Suppr</translation>
    </message>
    <message>
        <source>In the queue: remove the selected entries</source>
        <translation>Dans la file d&apos;attente : retirer les entrées sélectionnées</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Échap</translation>
    </message>
    <message>
        <source>Dismiss the notice of a problem</source>
        <translation>Fermer l&apos;avis d&apos;un problème</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>This list</source>
        <translation>Cette liste</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Open...	Ctrl+O</source>
        <translation>&amp;Ouvrir...	Ctrl+O</translation>
    </message>
    <message>
        <source>Recent File</source>
        <translation>Fichier récent</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Module</source>
        <translation>&amp;Module</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Lecture</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Arrêt</translation>
    </message>
    <message>
        <source>Se&amp;tup</source>
        <translation>&amp;Réglages</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Barre d&apos;outils</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;About ZORBU...</source>
        <translation>À &amp;propos de ZORBU...</translation>
    </message>
    <message>
        <source>Pre&amp;vious Pattern</source>
        <translation>Motif &amp;précédent</translation>
    </message>
    <message>
        <source>&amp;Next Pattern</source>
        <translation>Motif &amp;suivant</translation>
    </message>
    <message>
        <source>&amp;Queue</source>
        <translation>&amp;File d&apos;attente</translation>
    </message>
    <message>
        <source>P&amp;revious Track</source>
        <translation>M&amp;orceau précédent</translation>
    </message>
    <message>
        <source>N&amp;ext Track</source>
        <translation>Morceau suiva&amp;nt</translation>
    </message>
    <message>
        <source>The sound device went away while playing (%1), and playback stopped. Play starts again once there is a device.</source>
        <translation>Le périphérique audio a disparu pendant la lecture (%1), et la lecture s’est arrêtée. Lecture fonctionne de nouveau dès qu’un périphérique est disponible.</translation>
    </message>
    <message>
        <source>&amp;Pattern View</source>
        <translation>Vue des &amp;motifs</translation>
    </message>
    <message>
        <source>Open &amp;Folder...</source>
        <translation>Ouvrir un &amp;dossier...</translation>
    </message>
    <message>
        <source>Volume &amp;Up</source>
        <translation>&amp;Monter le volume</translation>
    </message>
    <message>
        <source>Volume &amp;Down</source>
        <translation>&amp;Baisser le volume</translation>
    </message>
    <message>
        <source>&amp;Add Files...</source>
        <translation>&amp;Ajouter des fichiers...</translation>
    </message>
    <message>
        <source>A&amp;dd Folder...</source>
        <translation>Ajouter un d&amp;ossier...</translation>
    </message>
    <message>
        <source>&amp;Clear Queue</source>
        <translation>&amp;Vider la file d&apos;attente</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>&amp;Raccourcis clavier</translation>
    </message>
</context>
<context>
    <name>CModApp</name>
    <message>
        <source>All Files (*.*)</source>
        <translation>Tous les fichiers (*.*)</translation>
    </message>
    <message>
        <source>The Audio Path %1 is not a folder; starting in %2.</source>
        <translation>Le dossier audio %1 n&apos;est pas un dossier ; ouverture dans %2.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>FICHIER</translation>
    </message>
    <message>
        <source>No sound: %1 cannot play (%2). Rendering to a file still works: zorbu-cli render &quot;%3&quot; writes a WAV file.</source>
        <translation>Pas de son : %1 ne peut pas jouer (%2). Le rendu dans un fichier fonctionne toujours : zorbu-cli render &quot;%3&quot; écrit un fichier WAV.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Impossible d&apos;ouvrir %1 : %2</translation>
    </message>
    <message>
        <source>The new settings apply to the next file: %1 no longer opens (%2).</source>
        <translation>Les nouveaux réglages vaudront pour le prochain fichier : %1 ne s&apos;ouvre plus (%2).</translation>
    </message>
    <message>
        <source>Nothing to play in %1: the folder holds no modules</source>
        <translation>Rien à jouer dans %1 : le dossier ne contient aucun module</translation>
    </message>
    <message>
        <source>Nothing to play: the folders given hold no modules</source>
        <translation>Rien à jouer : les dossiers donnés ne contiennent aucun module</translation>
    </message>
    <message>
        <source>Module Archives (*.zip *.7z *.lha *.lzh *.rar *.tar *.tgz *.gz *.bz2 *.xz *.zst *.pp)</source>
        <translation>Archives de modules (*.zip *.7z *.lha *.lzh *.rar *.tar *.tgz *.gz *.bz2 *.xz *.zst *.pp)</translation>
    </message>
    <message>
        <source>Modules (%1)</source>
        <translation>Modules (%1)</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ouvrir un dossier</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ajouter un dossier</translation>
    </message>
</context>
<context>
    <name>CModView</name>
    <message>
        <source>To play a module, drop it here, or choose File &gt; Open (Ctrl+O) or File &gt; Open Folder. &quot;zorbu --demo&quot; plays the demo song that comes with the player.</source>
        <translation>Pour jouer un module, déposez-le ici, ou choisissez Fichier &gt; Ouvrir (Ctrl+O) ou Fichier &gt; Ouvrir un dossier. « zorbu --demo » joue le morceau de démonstration fourni avec le lecteur.</translation>
    </message>
</context>
<context>
    <name>CModuleDoc</name>
    <message>
        <source>the sound device</source>
        <translation>le périphérique audio</translation>
    </message>
    <message>
        <source>there is none</source>
        <translation>il n&apos;y en a aucun</translation>
    </message>
    <message>
        <source>it did not open</source>
        <translation>il ne s&apos;est pas ouvert</translation>
    </message>
    <message>
        <source>it took only %1 of the %2 buffers it needs at least</source>
        <translation>il n&apos;a pris que %1 des %2 tampons qu&apos;il lui faut au moins</translation>
    </message>
    <message>
        <source>it refused the sound</source>
        <translation>il a refusé le son</translation>
    </message>
</context>
<context>
    <name>CNoticeBar</name>
    <message>
        <source>Dismiss</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Dismiss (Esc)</source>
        <translation>Fermer (Échap)</translation>
    </message>
</context>
<context>
    <name>CPatternDock</name>
    <message>
        <source>Pattern</source>
        <translation>Motif</translation>
    </message>
</context>
<context>
    <name>CPatternView</name>
    <message>
        <source>solo</source>
        <translation>solo</translation>
    </message>
    <message>
        <source>muted</source>
        <translation>muet</translation>
    </message>
</context>
<context>
    <name>CPlayQueue</name>
    <message>
        <source>missing, skipped</source>
        <translation>absent, passé</translation>
    </message>
    <message>
        <source>cannot be read, skipped</source>
        <translation>illisible, passé</translation>
    </message>
    <message>
        <source>not a module, skipped</source>
        <translation>pas un module, passé</translation>
    </message>
</context>
<context>
    <name>CQueueDock</name>
    <message>
        <source>Queue</source>
        <translation>File d&apos;attente</translation>
    </message>
    <message>
        <source>Remove from Queue</source>
        <translation>Retirer de la file d&apos;attente</translation>
    </message>
</context>
<context>
    <name>CVolumeControl</name>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Volume %1 %</source>
        <translation>Volume %1 %</translation>
    </message>
</context>
<context>
    <name>CommandStrings</name>
    <message>
        <source>Play the current song
Play</source>
        <translation>Jouer le morceau en cours
Lecture</translation>
    </message>
    <message>
        <source>Stop the current song
Stop</source>
        <translation>Arrêter le morceau en cours
Arrêt</translation>
    </message>
    <message>
        <source>Previous pattern
Previous pattern</source>
        <translation>Motif précédent
Motif précédent</translation>
    </message>
    <message>
        <source>Next Pattern
Next pattern</source>
        <translation>Motif suivant
Motif suivant</translation>
    </message>
    <message>
        <source>Create a new document
New</source>
        <translation>Créer un nouveau document
Nouveau</translation>
    </message>
    <message>
        <source>Open an existing document
Open</source>
        <translation>Ouvrir un document existant
Ouvrir</translation>
    </message>
    <message>
        <source>Open this document</source>
        <translation>Ouvrir ce document</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About</source>
        <translation>Afficher les informations sur le programme, le numéro de version et le copyright
À propos de</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents
Exit</source>
        <translation>Quitter l&apos;application ; propose d&apos;enregistrer les documents
Quitter</translation>
    </message>
    <message>
        <source>Copy the selection and put it on the Clipboard
Copy</source>
        <translation>Copier la sélection dans le Presse-papiers
Copier</translation>
    </message>
    <message>
        <source>Cut the selection and put it on the Clipboard
Cut</source>
        <translation>Couper la sélection et la mettre dans le Presse-papiers
Couper</translation>
    </message>
    <message>
        <source>Insert Clipboard contents
Paste</source>
        <translation>Insérer le contenu du Presse-papiers
Coller</translation>
    </message>
    <message>
        <source>Undo the last action
Undo</source>
        <translation>Annuler la dernière action
Annuler</translation>
    </message>
    <message>
        <source>Switch to the next window pane
Next Pane</source>
        <translation>Passer au volet suivant
Volet suivant</translation>
    </message>
    <message>
        <source>Switch back to the previous window pane
Previous Pane</source>
        <translation>Revenir au volet précédent
Volet précédent</translation>
    </message>
    <message>
        <source>Show or hide the toolbar
Toggle ToolBar</source>
        <translation>Afficher ou masquer la barre d&apos;outils
Barre d&apos;outils</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sans titre</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Failed to create empty document.</source>
        <translation>Impossible de créer un document vide.</translation>
    </message>
    <message>
        <source>Play the previous file of the queue
Previous track</source>
        <translation>Jouer le fichier précédent de la file d&apos;attente
Morceau précédent</translation>
    </message>
    <message>
        <source>Play the next file of the queue
Next track</source>
        <translation>Jouer le fichier suivant de la file d&apos;attente
Morceau suivant</translation>
    </message>
    <message>
        <source>Show or hide the play queue
Queue</source>
        <translation>Afficher ou masquer la file d&apos;attente
File d&apos;attente</translation>
    </message>
    <message>
        <source>Show or hide the pattern being heard
Pattern View</source>
        <translation>Afficher ou masquer le motif en cours d’écoute
Vue des motifs</translation>
    </message>
    <message>
        <source>Play the modules of a folder
Open Folder</source>
        <translation>Jouer les modules d’un dossier
Ouvrir un dossier</translation>
    </message>
    <message>
        <source>Play louder
Volume up</source>
        <translation>Jouer plus fort
Monter le volume</translation>
    </message>
    <message>
        <source>Play softer
Volume down</source>
        <translation>Jouer moins fort
Baisser le volume</translation>
    </message>
    <message>
        <source>Add files to the end of the queue
Add Files</source>
        <translation>Ajouter des fichiers à la fin de la file d&apos;attente
Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Add the modules of a folder to the end of the queue
Add Folder</source>
        <translation>Ajouter les modules d’un dossier à la fin de la file d&apos;attente
Ajouter un dossier</translation>
    </message>
    <message>
        <source>Empty the queue; the song playing plays on
Clear Queue</source>
        <translation>Vider la file d&apos;attente ; le morceau en cours continue
Vider la file d&apos;attente</translation>
    </message>
    <message>
        <source>List every key the window answers to
Keyboard Shortcuts</source>
        <translation>Lister toutes les touches de la fenêtre
Raccourcis clavier</translation>
    </message>
</context>
<context>
    <name>LoadFailure</name>
    <message>
        <source>it did not load</source>
        <translation>il ne s&apos;est pas chargé</translation>
    </message>
    <message>
        <source>cannot open: not a regular file</source>
        <translation>ouverture impossible : ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>cannot open: %1</source>
        <translation>ouverture impossible : %1</translation>
    </message>
    <message>
        <source>not a module or damaged: too short to hold an order list (%1 bytes; the 31-sample layout needs at least %2)</source>
        <translation>pas un module, ou endommagé : trop court pour contenir une liste d&apos;ordres (%1 octets ; la disposition à 31 échantillons en demande au moins %2)</translation>
    </message>
    <message>
        <source>not a module or damaged: too short to hold an order list (%1 bytes; the 15-sample layout needs at least %2)</source>
        <translation>pas un module, ou endommagé : trop court pour contenir une liste d&apos;ordres (%1 octets ; la disposition à 15 échantillons en demande au moins %2)</translation>
    </message>
    <message>
        <source>not a module or damaged: no pattern in the order list (all 128 entries are 64 or more)</source>
        <translation>pas un module, ou endommagé : aucun motif dans la liste d&apos;ordres (les 128 entrées valent 64 ou plus)</translation>
    </message>
    <message>
        <source>not a module or damaged: ends before pattern %1 of %2 (%3 bytes; that pattern starts at byte %4)</source>
        <translation>pas un module, ou endommagé : se termine avant le motif %1 sur %2 (%3 octets ; ce motif commence à l&apos;octet %4)</translation>
    </message>
    <message>
        <source>not a module or damaged: not enough memory to load it</source>
        <translation>pas un module, ou endommagé : pas assez de mémoire pour le charger</translation>
    </message>
    <message>
        <source>%1, damaged: %2</source>
        <translation>%1, endommagé : %2</translation>
    </message>
    <message>
        <source>not a module or damaged: the load stopped early</source>
        <translation>pas un module, ou endommagé : le chargement s&apos;est arrêté avant la fin</translation>
    </message>
    <message>
        <source>cannot read: %1 (during %2)</source>
        <translation>lecture impossible : %1 (pendant l&apos;opération %2)</translation>
    </message>
    <message>
        <source>not enough memory to load it</source>
        <translation>pas assez de mémoire pour le charger</translation>
    </message>
    <message>
        <source>too large: %1 unpacks to more than %2 MiB, the most ZORBU reads of one member</source>
        <translation>trop grand : %1 se décompresse en plus de %2 Mio, le plus que ZORBU lit d&apos;un membre</translation>
    </message>
    <message>
        <source>not an archive ZORBU can read, or damaged: %1</source>
        <translation>pas une archive que ZORBU sait lire, ou endommagée : %1</translation>
    </message>
    <message>
        <source>archive damaged: %1</source>
        <translation>archive endommagée : %1</translation>
    </message>
    <message>
        <source>encrypted: %1 needs a password, which ZORBU does not ask for</source>
        <translation>chiffré : %1 demande un mot de passe, que ZORBU ne demande pas</translation>
    </message>
    <message>
        <source>an archive, not a module: name one of its members, such as %1</source>
        <translation>une archive, pas un module : nommez l&apos;un de ses membres, par exemple %1</translation>
    </message>
    <message>
        <source>an empty archive</source>
        <translation>une archive vide</translation>
    </message>
    <message>
        <source>archives nested more than %1 deep</source>
        <translation>des archives imbriquées sur plus de %1 niveaux</translation>
    </message>
    <message>
        <source>packed more than %1 times over</source>
        <translation>compressé plus de %1 fois de suite</translation>
    </message>
    <message>
        <source>no member %1 in the archive</source>
        <translation>aucun membre %1 dans l&apos;archive</translation>
    </message>
    <message>
        <source>too large for a crunched module</source>
        <translation>trop grand pour un module compacté</translation>
    </message>
    <message>
        <source>PowerPacker file damaged: %1</source>
        <translation>fichier PowerPacker endommagé : %1</translation>
    </message>
    <message>
        <source>PowerPacker file encrypted with a password (PX20), which ZORBU cannot decrypt</source>
        <translation>fichier PowerPacker chiffré par un mot de passe (PX20), que ZORBU ne sait pas déchiffrer</translation>
    </message>
    <message>
        <source>PowerPacker file too large: it decrunches to %1 bytes, more than the %2 ZORBU reads</source>
        <translation>fichier PowerPacker trop grand : il se décompacte en %1 octets, plus que les %2 que ZORBU lit</translation>
    </message>
</context>
</TS>
