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
        <source>ZORBU Version 1.0</source>
        <translation>ZORBU version 1.0</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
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
</context>
<context>
    <name>CModApp</name>
    <message>
        <source>Amiga Modules (*.mod)</source>
        <translation>Modules Amiga (*.mod)</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Tous les fichiers (*.*)</translation>
    </message>
    <message>
        <source>An unexpected file error occurred while reading %1.

%2</source>
        <translation>Une erreur inattendue s&apos;est produite à la lecture de %1.

%2</translation>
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
</context>
</TS>
