<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name></name>
    <message id="Charging">
        <source></source>
        <translation>Lädt</translation>
    </message>
    <message id="Power adapter">
        <source></source>
        <translation>Netzteil</translation>
    </message>
    <message id="On battery">
        <source></source>
        <translation>Batteriebetrieb</translation>
    </message>
    <message id="Could not open system confirmation">
        <source></source>
        <translation>Systembestätigung konnte nicht geöffnet werden</translation>
    </message>
    <message id="Change cancelled">
        <source></source>
        <translation>Änderung abgebrochen</translation>
    </message>
    <message id="Could not change mode">
        <source></source>
        <translation>Modus konnte nicht geändert werden</translation>
    </message>
    <message id="collected %d sec / 20 sec">
        <source></source>
        <translation>%d s von 20 s erfasst</translation>
    </message>
    <message id="average over 20 sec">
        <source></source>
        <translation>Mittel über 20 s</translation>
    </message>
    <message id="W">
        <source></source>
        <translation>W</translation>
    </message>
    <message id="Battery %d percent, %@">
        <source></source>
        <translation>Batterie %d Prozent, %@</translation>
    </message>
</context>
</TS>
