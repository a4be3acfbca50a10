<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>ConfigFile</name>
    <message>
        <source>您导入的文件不是%1的配置文件。</source>
        <translation>The file you imported is not a %1 configuration file.</translation>
    </message>
    <message>
        <source>浏览配置文件</source>
        <translation>Open a configuration file</translation>
    </message>
    <message>
        <source>保存配置文件</source>
        <translation>Save the configuration file</translation>
    </message>
    <message>
        <source>音响配置文件 (*.txt)       </source>
        <translation>Sound configuration files (*.txt)       </translation>
    </message>
    <message>
        <source>导入的数据有错误！</source>
        <translation>The imported data has errors!</translation>
    </message>
    <message>
        <source>%1 的值 %2 是通信线路专用的字节，上传后设备将无法被读取。</source>
        <translation>The value %2 of %1 is a byte the line keeps for itself; after an upload the unit could no longer be read.</translation>
    </message>
</context>
<context>
    <name>Ctl</name>
    <message>
        <source>port  %1  state</source>
        <translation>port  %1  state</translation>
    </message>
    <message>
        <source>not present</source>
        <translation>not present</translation>
    </message>
    <message>
        <source>does not open: </source>
        <translation>does not open: </translation>
    </message>
    <message>
        <source>opens; answers QRM-460</source>
        <translation>opens; answers QRM-460</translation>
    </message>
    <message>
        <source>opens; answers model byte %1 (not a QRM-460)</source>
        <translation>opens; answers model byte %1 (not a QRM-460)</translation>
    </message>
    <message>
        <source>opens; no answer to the identification</source>
        <translation>opens; no answer to the identification</translation>
    </message>
    <message>
        <source>no QRM-460 answered on any port; connect the unit and switch it on. Ports are the com1 to com12 entries of %1, else the machine&apos;s serial devices.</source>
        <translation>no QRM-460 answered on any port; connect the unit and switch it on. Ports are the com1 to com12 entries of %1, else the machine&apos;s serial devices.</translation>
    </message>
    <message>
        <source>. Nothing was read.</source>
        <translation>. Nothing was read.</translation>
    </message>
    <message>
        <source>%1 was not changed</source>
        <translation>%1 was not changed</translation>
    </message>
    <message>
        <source>%1 was not written</source>
        <translation>%1 was not written</translation>
    </message>
    <message>
        <source>saved all settings of the unit to %1</source>
        <translation>saved all settings of the unit to %1</translation>
    </message>
    <message>
        <source>uploading</source>
        <translation>uploading</translation>
    </message>
    <message>
        <source>the unit acknowledged all %1 values of %2, but not the closing request that ends the upload; check the unit&apos;s power and cable, then upload again to be sure it keeps them.</source>
        <translation>the unit acknowledged all %1 values of %2, but not the closing request that ends the upload; check the unit&apos;s power and cable, then upload again to be sure it keeps them.</translation>
    </message>
    <message>
        <source>the unit stopped answering at request %1 of %2, so it now holds some new and some old settings; check the unit&apos;s power and cable, then upload again.</source>
        <translation>the unit stopped answering at request %1 of %2, so it now holds some new and some old settings; check the unit&apos;s power and cable, then upload again.</translation>
    </message>
    <message>
        <source>uploaded all settings of %1 to the unit</source>
        <translation>uploaded all settings of %1 to the unit</translation>
    </message>
    <message>
        <source>nothing was compared</source>
        <translation>nothing was compared</translation>
    </message>
    <message>
        <source>the unit holds every value of %1</source>
        <translation>the unit holds every value of %1</translation>
    </message>
    <message>
        <source>%1 of %2 settings differ between %3 (left) and the unit (right); &apos;qrm460-ctl upload %3&apos; makes the unit match the file</source>
        <translation>%1 of %2 settings differ between %3 (left) and the unit (right); &apos;qrm460-ctl upload %3&apos; makes the unit match the file</translation>
    </message>
    <message>
        <source> (no answer in time; the link is closed)</source>
        <translation> (no answer in time; the link is closed)</translation>
    </message>
    <message>
        <source> (answered No: nothing is asked on the command line)</source>
        <translation> (answered No: nothing is asked on the command line)</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>no command given</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>unknown command &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 takes no %2</source>
        <translation>%1 takes no %2</translation>
    </message>
    <message>
        <source>ports takes no FILE: it lists every port</source>
        <translation>ports takes no FILE: it lists every port</translation>
    </message>
    <message>
        <source>params takes no other word, not &quot;%1&quot;</source>
        <translation>params takes no other word, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>show takes at most one FILE, not also &quot;%1&quot;</source>
        <translation>show takes at most one FILE, not also &quot;%1&quot;</translation>
    </message>
    <message>
        <source>show FILE reads no unit, so it takes no --port</source>
        <translation>show FILE reads no unit, so it takes no --port</translation>
    </message>
    <message>
        <source>get needs at least one NAME (qrm460-ctl params lists them)</source>
        <translation>get needs at least one NAME (qrm460-ctl params lists them)</translation>
    </message>
    <message>
        <source>set needs at least one NAME=VALUE</source>
        <translation>set needs at least one NAME=VALUE</translation>
    </message>
    <message>
        <source>set takes either --file or --port: a file is edited without a unit</source>
        <translation>set takes either --file or --port: a file is edited without a unit</translation>
    </message>
    <message>
        <source>diff needs two sides, each a FILE or the word &apos;unit&apos;</source>
        <translation>diff needs two sides, each a FILE or the word &apos;unit&apos;</translation>
    </message>
    <message>
        <source>diff compares the unit with a file, or two files; not the unit with itself</source>
        <translation>diff compares the unit with a file, or two files; not the unit with itself</translation>
    </message>
    <message>
        <source>diff of two files reads no unit, so it takes no --port</source>
        <translation>diff of two files reads no unit, so it takes no --port</translation>
    </message>
    <message>
        <source>%1 needs a FILE</source>
        <translation>%1 needs a FILE</translation>
    </message>
    <message>
        <source>%1 takes one FILE, not also &quot;%2&quot;</source>
        <translation>%1 takes one FILE, not also &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 needs a FILE, not an empty name</source>
        <translation>%1 needs a FILE, not an empty name</translation>
    </message>
    <message>
        <source>; run qrm460-ctl --help to see the commands.</source>
        <translation>; run qrm460-ctl --help to see the commands.</translation>
    </message>
    <message>
        <source>&apos;qrm460-ctl params&apos; lists every name with its range</source>
        <translation>&apos;qrm460-ctl params&apos; lists every name with its range</translation>
    </message>
    <message>
        <source>set --file</source>
        <translation>set --file</translation>
    </message>
    <message>
        <source>%1 is not kept in a configuration file, only by the unit; set it without --file. %2 was not changed.</source>
        <translation>%1 is not kept in a configuration file, only by the unit; set it without --file. %2 was not changed.</translation>
    </message>
    <message>
        <source>%1; %2 was not changed.</source>
        <translation>%1; %2 was not changed.</translation>
    </message>
    <message>
        <source>%1 already holds these values; it was not rewritten</source>
        <translation>%1 already holds these values; it was not rewritten</translation>
    </message>
    <message>
        <source>%1 = %2 in %3</source>
        <translation>%1 = %2 in %3</translation>
    </message>
    <message>
        <source>the panel sends %1 to the unit only with an upload of all settings; use &apos;qrm460-ctl set --file FILE %1=...&apos; and &apos;qrm460-ctl upload FILE&apos;. Nothing was sent.</source>
        <translation>the panel sends %1 to the unit only with an upload of all settings; use &apos;qrm460-ctl set --file FILE %1=...&apos; and &apos;qrm460-ctl upload FILE&apos;. Nothing was sent.</translation>
    </message>
    <message>
        <source>the unit did not answer %1 of %2; the values before it were set. Check the unit&apos;s power and cable, then try again.</source>
        <translation>the unit did not answer %1 of %2; the values before it were set. Check the unit&apos;s power and cable, then try again.</translation>
    </message>
    <message>
        <source>the read of %1 before the setting</source>
        <translation>the read of %1 before the setting</translation>
    </message>
    <message>
        <source>%1 %2 is above %3 %4; sending %4, as the panel does</source>
        <translation>%1 %2 is above %3 %4; sending %4, as the panel does</translation>
    </message>
    <message>
        <source>the setting</source>
        <translation>the setting</translation>
    </message>
    <message>
        <source>the unit refused %1 %2 (it answered %3 instead of %4) and keeps its key</source>
        <translation>the unit refused %1 %2 (it answered %3 instead of %4) and keeps its key</translation>
    </message>
    <message>
        <source>%1 = %2 (sent %3)</source>
        <translation>%1 = %2 (sent %3)</translation>
    </message>
    <message>
        <source>there is no setting named &quot;%1&quot;%2; %3</source>
        <translation>there is no setting named &quot;%1&quot;%2; %3</translation>
    </message>
    <message>
        <source> (did you mean %1?)</source>
        <translation> (did you mean %1?)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not NAME=VALUE; write for example mic1.57hz=-3dB</source>
        <translation>&quot;%1&quot; is not NAME=VALUE; write for example mic1.57hz=-3dB</translation>
    </message>
    <message>
        <source>nothing was shown</source>
        <translation>nothing was shown</translation>
    </message>
    <message>
        <source>the unit cannot be asked for %1: it has no read request for it (the panel never reads it either)</source>
        <translation>the unit cannot be asked for %1: it has no read request for it (the panel never reads it either)</translation>
    </message>
    <message>
        <source>the unit did not answer the read of %1; check the unit&apos;s power and cable, then try again</source>
        <translation>the unit did not answer the read of %1; check the unit&apos;s power and cable, then try again</translation>
    </message>
    <message>
        <source>. Nothing was set.</source>
        <translation>. Nothing was set.</translation>
    </message>
    <message>
        <source>%1 of %2 settings differ</source>
        <translation>%1 of %2 settings differ</translation>
    </message>
    <message>
        <source>%1 (raw %2)</source>
        <translation>%1 (raw %2)</translation>
    </message>
    <message>
        <source>AUTO, BGM or AUX (%1)</source>
        <translation>AUTO, BGM or AUX (%1)</translation>
    </message>
    <message>
        <source>flat1 to flat5, natural, sharp1 to sharp5 (%1)</source>
        <translation>flat1 to flat5, natural, sharp1 to sharp5 (%1)</translation>
    </message>
    <message>
        <source>%1 to %2, %3 to %4 (%5)</source>
        <translation>%1 to %2, %3 to %4 (%5)</translation>
    </message>
    <message>
        <source>%1 to %2 (%3)</source>
        <translation>%1 to %2 (%3)</translation>
    </message>
    <message>
        <source>%1.min %2 would stand above %1.max %3; set the maximum first</source>
        <translation>%1.min %2 would stand above %1.max %3; set the maximum first</translation>
    </message>
    <message>
        <source>%1.max %2 would stand below %1.min %3; set the minimum first</source>
        <translation>%1.max %2 would stand below %1.min %3; set the minimum first</translation>
    </message>
    <message>
        <source>check the permissions of the file and its folder (you need to write both), or name a file in a folder you can write to</source>
        <translation>check the permissions of the file and its folder (you need to write both), or name a file in a folder you can write to</translation>
    </message>
    <message>
        <source>that folder is on a read-only file system; name a file elsewhere</source>
        <translation>that folder is on a read-only file system; name a file elsewhere</translation>
    </message>
    <message>
        <source>free some space on that disk, or name a file on another one</source>
        <translation>free some space on that disk, or name a file on another one</translation>
    </message>
    <message>
        <source>name another file</source>
        <translation>name another file</translation>
    </message>
    <message>
        <source>%1 does not exist; give the path of a configuration file saved by &apos;qrm460-ctl read&apos; or the panel</source>
        <translation>%1 does not exist; give the path of a configuration file saved by &apos;qrm460-ctl read&apos; or the panel</translation>
    </message>
    <message>
        <source>%1 is not a QRM-460 configuration file: its section [%2] has no line %3=%4; give a file saved by &apos;qrm460-ctl read&apos; or the panel. Nothing was sent.</source>
        <translation>%1 is not a QRM-460 configuration file: its section [%2] has no line %3=%4; give a file saved by &apos;qrm460-ctl read&apos; or the panel. Nothing was sent.</translation>
    </message>
    <message>
        <source>%1: the value &quot;%2&quot; of %3 is not one its setting can take (bank values 0 to 255; INPUTSELECT 0 to %4, %4 meaning no input selected; EX, MUTE, LOCK a number; volumes 0 to %5; modes 0 to %6, effect 0 to %7); correct that line and try again. Nothing was sent.</source>
        <translation>%1: the value &quot;%2&quot; of %3 is not one its setting can take (bank values 0 to 255; INPUTSELECT 0 to %4, %4 meaning no input selected; EX, MUTE, LOCK a number; volumes 0 to %5; modes 0 to %6, effect 0 to %7); correct that line and try again. Nothing was sent.</translation>
    </message>
    <message>
        <source>QRM-460 on port %1 (%2)</source>
        <translation>QRM-460 on port %1 (%2)</translation>
    </message>
    <message>
        <source>reading  </source>
        <translation>reading  </translation>
    </message>
    <message>
        <source>the unit answered request %1 of %2 with a value that setting cannot hold; %3. Switch the unit off and on, then try again.</source>
        <translation>the unit answered request %1 of %2 with a value that setting cannot hold; %3. Switch the unit off and on, then try again.</translation>
    </message>
    <message>
        <source>the unit stopped answering at request %1 of %2; %3. Check the unit&apos;s power and cable, then run the command again.</source>
        <translation>the unit stopped answering at request %1 of %2; %3. Check the unit&apos;s power and cable, then run the command again.</translation>
    </message>
    <message>
        <source>&apos;qrm460-ctl ports&apos; shows what each port holds</source>
        <translation>&apos;qrm460-ctl ports&apos; shows what each port holds</translation>
    </message>
    <message>
        <source>it leads to %1, which does not exist</source>
        <translation>it leads to %1, which does not exist</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>opens, but cannot be set to 9600 baud 8N1</source>
        <translation>opens, but cannot be set to 9600 baud 8N1</translation>
    </message>
    <message>
        <source>port %1 does not exist: there is no com%1 in %2 and fewer than %1 serial devices; plug in the adapter or start the unit simulator on that port</source>
        <translation>port %1 does not exist: there is no com%1 in %2 and fewer than %1 serial devices; plug in the adapter or start the unit simulator on that port</translation>
    </message>
    <message>
        <source>port %1 (%2) does not open: %3; %4</source>
        <translation>port %1 (%2) does not open: %3; %4</translation>
    </message>
    <message>
        <source>no QRM-460 found: none of ports 1 to 12 opens; connect the unit (or start the unit simulator), and %1</source>
        <translation>no QRM-460 found: none of ports 1 to 12 opens; connect the unit (or start the unit simulator), and %1</translation>
    </message>
    <message>
        <source>--ports needs the name of a file that lists the units</source>
        <translation>--ports needs the name of a file that lists the units</translation>
    </message>
    <message>
        <source>give --ports once</source>
        <translation>give --ports once</translation>
    </message>
    <message>
        <source>--port needs a port: a number from 1 to 12, a device path or tcp://HOST:PORT</source>
        <translation>--port needs a port: a number from 1 to 12, a device path or tcp://HOST:PORT</translation>
    </message>
    <message>
        <source>--file needs the name of a configuration file</source>
        <translation>--file needs the name of a configuration file</translation>
    </message>
    <message>
        <source>--port needs a port number from 1 to 12, not &quot;%1&quot;</source>
        <translation>--port needs a port number from 1 to 12, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--port: %1</source>
        <translation>--port: %1</translation>
    </message>
    <message>
        <source>%1 works on one unit: give one --port (several, or --ports, go with read, upload and verify)</source>
        <translation>%1 works on one unit: give one --port (several, or --ports, go with read, upload and verify)</translation>
    </message>
    <message>
        <source>give the units either as --port options or in --ports, not both</source>
        <translation>give the units either as --port options or in --ports, not both</translation>
    </message>
    <message>
        <source>differs</source>
        <translation>differs</translation>
    </message>
    <message>
        <source>no unit</source>
        <translation>no unit</translation>
    </message>
    <message>
        <source>link lost</source>
        <translation>link lost</translation>
    </message>
    <message>
        <source>bad file</source>
        <translation>bad file</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>cannot read the list of units %1: %2; check its name and permissions</source>
        <translation>cannot read the list of units %1: %2; check its name and permissions</translation>
    </message>
    <message>
        <source>%1 lists no unit; write one address a line</source>
        <translation>%1 lists no unit; write one address a line</translation>
    </message>
    <message>
        <source>two units are called &quot;%1&quot;; give each unit its own room name</source>
        <translation>two units are called &quot;%1&quot;; give each unit its own room name</translation>
    </message>
    <message>
        <source>cannot create the folder %1; name a folder you can write to</source>
        <translation>cannot create the folder %1; name a folder you can write to</translation>
    </message>
    <message>
        <source>unit</source>
        <translation>unit</translation>
    </message>
    <message>
        <source>port</source>
        <translation>port</translation>
    </message>
    <message>
        <source>result</source>
        <translation>result</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>differences</source>
        <translation>differences</translation>
    </message>
    <message>
        <source>why</source>
        <translation>why</translation>
    </message>
    <message>
        <source>%1 of %2 units failed; see the table above</source>
        <translation>%1 of %2 units failed; see the table above</translation>
    </message>
    <message>
        <source>the file size limit of this session is too small (see &apos;ulimit -f&apos;); raise it or name a file elsewhere</source>
        <translation>the file size limit of this session is too small (see &apos;ulimit -f&apos;); raise it or name a file elsewhere</translation>
    </message>
    <message>
        <source>name a file in an existing folder</source>
        <translation>name a file in an existing folder</translation>
    </message>
    <message>
        <source>name a configuration file, not a folder or a device</source>
        <translation>name a configuration file, not a folder or a device</translation>
    </message>
    <message>
        <source>QRM-460 at %1</source>
        <translation>QRM-460 at %1</translation>
    </message>
    <message>
        <source>cannot save to %1: %2; %3</source>
        <translation>cannot save to %1: %2; %3</translation>
    </message>
    <message>
        <source>port %1 (%2)</source>
        <translation>port %1 (%2)</translation>
    </message>
    <message>
        <source>%1 does not open: %2</source>
        <translation>%1 does not open: %2</translation>
    </message>
    <message>
        <source>%1 %2; check that it is a serial port</source>
        <translation>%1 %2; check that it is a serial port</translation>
    </message>
    <message>
        <source>the device on %1 answers the identification with model byte %2, not the QRM-460&apos;s %3; this tool works with the QRM-460 only</source>
        <translation>the device on %1 answers the identification with model byte %2, not the QRM-460&apos;s %3; this tool works with the QRM-460 only</translation>
    </message>
    <message>
        <source>nothing on %1 answered the identification request; check that the unit is switched on and its cable is on this port</source>
        <translation>nothing on %1 answered the identification request; check that the unit is switched on and its cable is on this port</translation>
    </message>
    <message>
        <source>no QRM-460 found: no QRM-460 answered on ports %1 (the other ports do not open); check that the unit is switched on and its cable plugged in; %2</source>
        <translation>no QRM-460 found: no QRM-460 answered on ports %1 (the other ports do not open); check that the unit is switched on and its cable plugged in; %2</translation>
    </message>
    <message>
        <source>no QRM-460 found: no QRM-460 answered on port %1 (the other ports do not open); check that the unit is switched on and its cable plugged in; %2</source>
        <translation>no QRM-460 found: no QRM-460 answered on port %1 (the other ports do not open); check that the unit is switched on and its cable plugged in; %2</translation>
    </message>
    <message>
        <source>device</source>
        <translation>device</translation>
    </message>
    <message>
        <source>cannot save to %1: %2; the settings were read but not saved: %3, then read again.</source>
        <translation>cannot save to %1: %2; the settings were read but not saved: %3, then read again.</translation>
    </message>
    <message>
        <source>cannot write %1 into %2: %3; %2 was not changed.</source>
        <translation>cannot write %1 into %2: %3; %2 was not changed.</translation>
    </message>
    <message>
        <source>cannot write %1: %2; it was not changed: %3, then try again.</source>
        <translation>cannot write %1: %2; it was not changed: %3, then try again.</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>TAKES</source>
        <translation>TAKES</translation>
    </message>
    <message>
        <source>FACTORY</source>
        <translation>FACTORY</translation>
    </message>
    <message>
        <source>USED BY</source>
        <translation>USED BY</translation>
    </message>
    <message>
        <source>cannot read %1: %2; check the name and the file&apos;s permissions</source>
        <translation>cannot read %1: %2; check the name and the file&apos;s permissions</translation>
    </message>
    <message>
        <source>BANK</source>
        <translation>BANK</translation>
    </message>
    <message>
        <source>PRESET</source>
        <translation>PRESET</translation>
    </message>
    <message>
        <source>PARAMETER</source>
        <translation>PARAMETER</translation>
    </message>
    <message>
        <source>READ-OUT</source>
        <translation>READ-OUT</translation>
    </message>
    <message>
        <source>RAW</source>
        <translation>RAW</translation>
    </message>
    <message>
        <source>%1 exists and is not a QRM-460 configuration file; name a new file or one saved by &apos;qrm460-ctl read&apos; or the panel. Nothing was read, and %1 was not changed.</source>
        <translation>%1 exists and is not a QRM-460 configuration file; name a new file or one saved by &apos;qrm460-ctl read&apos; or the panel. Nothing was read, and %1 was not changed.</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>%1 and %2 name the same unit; list each unit once</source>
        <translation>%1 and %2 name the same unit; list each unit once</translation>
    </message>
    <message>
        <source>the rooms &quot;%1&quot; and &quot;%2&quot; would share the file %3.txt (a file name keeps letters, digits, &apos;-&apos;, &apos;_&apos; and &apos;.&apos;); give them names that differ there</source>
        <translation>the rooms &quot;%1&quot; and &quot;%2&quot; would share the file %3.txt (a file name keeps letters, digits, &apos;-&apos;, &apos;_&apos; and &apos;.&apos;); give them names that differ there</translation>
    </message>
    <message>
        <source>%1 is a file; a read of several units saves one file per room in a folder: name a folder (end a new one&apos;s name with /)</source>
        <translation>%1 is a file; a read of several units saves one file per room in a folder: name a folder (end a new one&apos;s name with /)</translation>
    </message>
    <message>
        <source>there is no folder %1; a read of several units saves one file per room in a folder: name an existing folder, or write %1/ to create it</source>
        <translation>there is no folder %1; a read of several units saves one file per room in a folder: name an existing folder, or write %1/ to create it</translation>
    </message>
    <message>
        <source>file</source>
        <translation>file</translation>
    </message>
    <message>
        <source>%1.min %2 would stand above %1.max %3; give a minimum at or below the maximum, or both in one command</source>
        <translation>%1.min %2 would stand above %1.max %3; give a minimum at or below the maximum, or both in one command</translation>
    </message>
    <message>
        <source>%1.max %2 would stand below %1.min %3; give a maximum at or above the minimum, or both in one command</source>
        <translation>%1.max %2 would stand below %1.min %3; give a maximum at or above the minimum, or both in one command</translation>
    </message>
    <message>
        <source>master</source>
        <translation>master</translation>
    </message>
    <message>
        <source>power-on</source>
        <translation>power-on</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Exciter</source>
        <translation>Exciter</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>raw:0 or raw:1</source>
        <translation>raw:0 or raw:1</translation>
    </message>
    <message>
        <source>raw:0 to raw:%1</source>
        <translation>raw:0 to raw:%1</translation>
    </message>
    <message>
        <source>%1 or %2 (%3)</source>
        <translation>%1 or %2 (%3)</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>%1 takes %2, not &quot;%3&quot;</source>
        <translation>%1 takes %2, not &quot;%3&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could be %2 for %3; write one of them</source>
        <translation>&quot;%1&quot; could be %2 for %3; write one of them</translation>
    </message>
    <message>
        <source> or </source>
        <translation> or </translation>
    </message>
    <message>
        <source>%1 has no step at %2; the nearest steps are %3 or %4</source>
        <translation>%1 has no step at %2; the nearest steps are %3 or %4</translation>
    </message>
    <message>
        <source>%1: %2=%3 can never be read back from the unit: it answers %4 and %5 only as the line&apos;s own keep-alive and key bytes, so once a setting holds one no read could finish; correct that line (bank values 0 to 255 but %4 and %5) and try again. Nothing was sent.</source>
        <translation>%1: %2=%3 can never be read back from the unit: it answers %4 and %5 only as the line&apos;s own keep-alive and key bytes, so once a setting holds one no read could finish; correct that line (bank values 0 to 255 but %4 and %5) and try again. Nothing was sent.</translation>
    </message>
    <message>
        <source>%1:%2: %3; the line is ignored</source>
        <translation>%1:%2: %3; the line is ignored</translation>
    </message>
    <message>
        <source>%1: %2; no port of it is used</source>
        <translation>%1: %2; no port of it is used</translation>
    </message>
    <message>
        <source>cannot read the list of units %1: %2</source>
        <translation>cannot read the list of units %1: %2</translation>
    </message>
    <message>
        <source>Usage: qrm460-ctl ports
       qrm460-ctl read FILE [--port PORT]
       qrm460-ctl upload FILE [--port PORT]
       qrm460-ctl verify FILE [--port PORT]
       qrm460-ctl read|upload|verify FILE|FOLDER
                  (--port PORT --port PORT... | --ports LIST)
       qrm460-ctl params [--names]
       qrm460-ctl show [FILE] [--json] [--port PORT]
       qrm460-ctl get NAME... [--raw] [--port PORT]
       qrm460-ctl set NAME=VALUE... [--file FILE | --port PORT]
       qrm460-ctl diff A B [--port PORT]
Reads, uploads, checks and edits the settings of a QRM-460 effect processor,
with the panel&apos;s frames, its parameter names and read-outs, and its
configuration file format.

Commands:
  ports         list ports 1 to 12: device, whether it opens, the answer to
                identification
  read FILE     read all settings (211 requests) and save them to FILE
  upload FILE   check the whole of FILE, then upload it (212 requests)
  verify FILE   read the unit and list every setting that differs from FILE
  params        list every setting&apos;s name, range and read-outs
  show [FILE]   every setting of FILE (or of the unit) with its read-out and
                raw value
  get NAME...   read those settings from the unit and print their read-outs,
                one a line
  set NAME=VALUE...
                send each value as the panel&apos;s control does; VALUE is a
                read-out (-3dB, 184ms, BGM, on, flat 3), a number in the
                read-out&apos;s unit (-3 is -3dB, 12 on a delay is 12ms) or
                raw:N, the stored byte N
  diff A B      list every setting that differs; A and B are files or the
                word &apos;unit&apos;

Names: BANKPRESET.PARAM as on the panel (music1.57hz, mic1.mic-lowcut,
ktv2.echo-a-rep, eff2.echo-vol), master.music|mic|echo,
poweron.music|mic|echo.min|max|mode, mute, lock, exciter, input, key.
&apos;qrm460-ctl params&apos; lists them all.

Options:
  --port PORT   use this port alone instead of scanning ports 1 to 12 for the
                unit: a number 1 to 12, a device path, tcp://HOST:PORT (a
                serial device server&apos;s raw TCP port) or rfc2217://HOST:PORT
                (Telnet with COM-port control)
  --ports LIST  read, upload, verify: every unit of LIST at once (one address
                a line, then an optional room name); several --port options
                do the same. A read saves FOLDER/ROOM.txt per unit; an upload
                or verify of a FOLDER takes ROOM.txt from it, of a FILE the
                same file for every unit
  --file FILE   set: edit FILE (in one replacement) instead of the unit
  --json        show: one JSON array for scripts
  --raw         get: print raw values instead of read-outs
  --names       params: the names alone
  --lang zh|en  the language of the messages (the locale&apos;s by default)
  -h, --help    show this help

Exit codes: 0 success, 1 differences (verify, diff), 2 usage (unknown name,
value out of range), 3 no unit found, 4 link lost, 5 bad file, 6 the unit
refused the value.
</source>
        <translation>Usage: qrm460-ctl ports
       qrm460-ctl read FILE [--port PORT]
       qrm460-ctl upload FILE [--port PORT]
       qrm460-ctl verify FILE [--port PORT]
       qrm460-ctl read|upload|verify FILE|FOLDER
                  (--port PORT --port PORT... | --ports LIST)
       qrm460-ctl params [--names]
       qrm460-ctl show [FILE] [--json] [--port PORT]
       qrm460-ctl get NAME... [--raw] [--port PORT]
       qrm460-ctl set NAME=VALUE... [--file FILE | --port PORT]
       qrm460-ctl diff A B [--port PORT]
Reads, uploads, checks and edits the settings of a QRM-460 effect processor,
with the panel&apos;s frames, its parameter names and read-outs, and its
configuration file format.

Commands:
  ports         list ports 1 to 12: device, whether it opens, the answer to
                identification
  read FILE     read all settings (211 requests) and save them to FILE
  upload FILE   check the whole of FILE, then upload it (212 requests)
  verify FILE   read the unit and list every setting that differs from FILE
  params        list every setting&apos;s name, range and read-outs
  show [FILE]   every setting of FILE (or of the unit) with its read-out and
                raw value
  get NAME...   read those settings from the unit and print their read-outs,
                one a line
  set NAME=VALUE...
                send each value as the panel&apos;s control does; VALUE is a
                read-out (-3dB, 184ms, BGM, on, flat 3), a number in the
                read-out&apos;s unit (-3 is -3dB, 12 on a delay is 12ms) or
                raw:N, the stored byte N
  diff A B      list every setting that differs; A and B are files or the
                word &apos;unit&apos;

Names: BANKPRESET.PARAM as on the panel (music1.57hz, mic1.mic-lowcut,
ktv2.echo-a-rep, eff2.echo-vol), master.music|mic|echo,
poweron.music|mic|echo.min|max|mode, mute, lock, exciter, input, key.
&apos;qrm460-ctl params&apos; lists them all.

Options:
  --port PORT   use this port alone instead of scanning ports 1 to 12 for the
                unit: a number 1 to 12, a device path, tcp://HOST:PORT (a
                serial device server&apos;s raw TCP port) or rfc2217://HOST:PORT
                (Telnet with COM-port control)
  --ports LIST  read, upload, verify: every unit of LIST at once (one address
                a line, then an optional room name); several --port options
                do the same. A read saves FOLDER/ROOM.txt per unit; an upload
                or verify of a FOLDER takes ROOM.txt from it, of a FILE the
                same file for every unit
  --file FILE   set: edit FILE (in one replacement) instead of the unit
  --json        show: one JSON array for scripts
  --raw         get: print raw values instead of read-outs
  --names       params: the names alone
  --lang zh|en  the language of the messages (the locale&apos;s by default)
  -h, --help    show this help

Exit codes: 0 success, 1 differences (verify, diff), 2 usage (unknown name,
value out of range), 3 no unit found, 4 link lost, 5 bad file, 6 the unit
refused the value.
</translation>
    </message>
    <message>
        <source>opens; no unit: %1</source>
        <translation>opens; no unit: %1</translation>
    </message>
    <message>
        <source>the link to %1 is lost: %2</source>
        <translation>the link to %1 is lost: %2</translation>
    </message>
    <message>
        <source>the device server at %1 closed the connection without answering the identification; is another program using that port?</source>
        <translation>the device server at %1 closed the connection without answering the identification; is another program using that port?</translation>
    </message>
    <message>
        <source>%1 is not a QRM-460 port: %2</source>
        <translation>%1 is not a QRM-460 port: %2</translation>
    </message>
    <message>
        <source>the connection ended at request %1 of %2, so the unit now holds some new and some old settings; check the device server and the network, then upload again.</source>
        <translation>the connection ended at request %1 of %2, so the unit now holds some new and some old settings; check the device server and the network, then upload again.</translation>
    </message>
    <message>
        <source>the connection ended at request %1 of %2; %3. Check the device server and the network, then run the command again.</source>
        <translation>the connection ended at request %1 of %2; %3. Check the device server and the network, then run the command again.</translation>
    </message>
    <message>
        <source>the connection ended before %1 of %2 was answered; the values before it were set. Check the device server and the network, then try again.</source>
        <translation>the connection ended before %1 of %2 was answered; the values before it were set. Check the device server and the network, then try again.</translation>
    </message>
    <message>
        <source>the connection ended before the read of %1 was answered; check the device server and the network, then try again</source>
        <translation>the connection ended before the read of %1 was answered; check the device server and the network, then try again</translation>
    </message>
    <message>
        <source>port %1: %2</source>
        <translation>port %1: %2</translation>
    </message>
    <message>
        <source>no QRM-460 found: %1; the other ports do not open; %2</source>
        <translation>no QRM-460 found: %1; the other ports do not open; %2</translation>
    </message>
    <message>
        <source>%1:%2: raw= takes a TCP port from 1 to 65535, not &quot;%3&quot;</source>
        <translation>%1:%2: raw= takes a TCP port from 1 to 65535, not &quot;%3&quot;</translation>
    </message>
    <message>
        <source>%1:%2: &quot;%3&quot; is no port (%4); each line is a port number 1 to 12, a device path, tcp://HOST:PORT or rfc2217://HOST:PORT, then an optional raw=PORT and an optional room name</source>
        <translation>%1:%2: &quot;%3&quot; is no port (%4); each line is a port number 1 to 12, a device path, tcp://HOST:PORT or rfc2217://HOST:PORT, then an optional raw=PORT and an optional room name</translation>
    </message>
</context>
<context>
    <name>Design</name>
    <message>
        <source>开机</source>
        <translation>Power-on</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>均衡</source>
        <translation>EQ</translation>
    </message>
    <message>
        <source>辅助</source>
        <translation>C/SUB</translation>
    </message>
    <message>
        <source>无用</source>
        <translation>Unused</translation>
    </message>
</context>
<context>
    <name>Fault</name>
    <message>
        <source>端口不存在</source>
        <translation>no such port</translation>
    </message>
    <message>
        <source>没有访问权限——请把您的用户加入 dialout 组，然后重新登录</source>
        <translation>permission denied — add your user to the dialout group and log in again</translation>
    </message>
    <message>
        <source>正被其他程序使用——关闭那个程序后面板就会连接</source>
        <translation>in use by another program — close it and the panel will connect</translation>
    </message>
    <message>
        <source>无法打开，%1（系统：%2）</source>
        <translation>cannot be opened, %1 (system: %2)</translation>
    </message>
    <message>
        <source>连接被拒绝——请检查串口服务器是否在运行，并且提供这个 TCP 端口</source>
        <translation>the connection was refused — check that the serial device server is running and serves this TCP port</translation>
    </message>
    <message>
        <source>找不到这个主机——请检查地址</source>
        <translation>no such host — check the address</translation>
    </message>
    <message>
        <source>%1 毫秒内连接没有应答——请检查地址，并检查串口服务器是否已开机、已接入网络</source>
        <translation>no answer to the connection within %1 ms — check the address and that the device server is switched on and on the network</translation>
    </message>
    <message>
        <source>无法连接（系统：%1）</source>
        <translation>cannot connect (%1)</translation>
    </message>
    <message>
        <source>串口服务器立即关闭了连接——这个端口是否正被其他程序使用？</source>
        <translation>the device server closed the connection at once — is the port in use by another program?</translation>
    </message>
    <message>
        <source>有应答，但不是 RFC 2217 端口——原始 TCP 端口请写 %1</source>
        <translation>answers, but not as an RFC 2217 port — for a raw TCP port use %1</translation>
    </message>
    <message>
        <source>端口地址是空的</source>
        <translation>an empty port address</translation>
    </message>
    <message>
        <source>“%1”不是端口：请给出设备路径（例如 /dev/ttyUSB0）、tcp://主机:端口 或 rfc2217://主机:端口</source>
        <translation>&quot;%1&quot; is no port: give a device path such as /dev/ttyUSB0, tcp://HOST:PORT or rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>“%1”：端口是设备路径、tcp://主机:端口 或 rfc2217://主机:端口</source>
        <translation>&quot;%1&quot;: a port is a device path, tcp://HOST:PORT or rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>“%1”：网络端口写作 %2://主机:端口，端口号从 1 到 65535</source>
        <translation>&quot;%1&quot;: a network port is %2://HOST:PORT, with a port number from 1 to 65535</translation>
    </message>
    <message>
        <source>端口号是 1 到 12，不是 %1</source>
        <translation>a port number is 1 to 12, not %1</translation>
    </message>
    <message>
        <source>“%1”不是“N = 地址”，N 为 1 到 12 的端口号</source>
        <translation>&quot;%1&quot; is not &quot;N = ADDRESS&quot; with a port number N from 1 to 12</translation>
    </message>
    <message>
        <source>端口文件夹 %1 不是只有您自己能写入的、属于您的文件夹；请删除它，或把它的所有者和权限改好（700）</source>
        <translation>the port directory %1 is not a directory of yours that only you can write to; remove it or fix its owner and mode (700)</translation>
    </message>
    <message>
        <source>设备已断开（系统：%1）</source>
        <translation>the device went away (system: %1)</translation>
    </message>
    <message>
        <source>串口服务器关闭了连接</source>
        <translation>the device server closed the connection</translation>
    </message>
    <message>
        <source>网络连接中断（系统：%1）</source>
        <translation>the connection broke (%1)</translation>
    </message>
    <message>
        <source>串口服务器发来的 Telnet 子协商超过 %1 字节，连接已断开——这不像 RFC 2217 端口</source>
        <translation>the device server sent a Telnet sub-negotiation longer than %1 bytes and the connection was closed; this does not look like an RFC 2217 port</translation>
    </message>
    <message>
        <source>“%1”里有空格或控制字符——请删掉它们</source>
        <translation>&quot;%1&quot; contains blanks or control characters; remove them</translation>
    </message>
    <message>
        <source>端口 %1 已在第 %2 行给出</source>
        <translation>port %1 is already given on line %2</translation>
    </message>
    <message>
        <source>不是普通文件，没有读取——端口列表须是文本文件</source>
        <translation>not a regular file, so it was not read; a port list must be a text file</translation>
    </message>
    <message>
        <source>超过 %1 字节，没有读取——端口列表每个端口只需一行</source>
        <translation>larger than %1 bytes, so it was not read; a port list needs one line per port</translation>
    </message>
    <message>
        <source>串口服务器用文字作答：“%1”——多半是另一个客户端正占用这个端口</source>
        <translation>the device server answered with text: &quot;%1&quot;; another client most likely holds this port</translation>
    </message>
    <message>
        <source>应答的是 Telnet 协商，这是 RFC 2217 端口——请写 %1</source>
        <translation>it answers with Telnet negotiation, so it is an RFC 2217 port: write %1</translation>
    </message>
    <message>
        <source>已连接，但串口服务器 %1 毫秒内一个字节也没有发来——若这是原始 TCP 端口，请写 %2</source>
        <translation>connected, but the device server sent not a single byte within %1 ms; if this is a raw TCP port, write %2</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>--lang 只能是 zh（中文）或 en（英文），不能是“%1”</source>
        <translation>--lang takes zh (Chinese) or en (English), not &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>Link</name>
    <message>
        <source>发送: FC 同步字</source>
        <translation>Out: FC keep-alive</translation>
    </message>
    <message>
        <source>发送: </source>
        <translation>Out: </translation>
    </message>
    <message>
        <source>接收: </source>
        <translation>In: </translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>型号不匹配</source>
        <translation>Wrong model</translation>
    </message>
    <message>
        <source>与目标通信连接超时，已断开连接。</source>
        <translation>The unit did not answer in time; the connection is closed.</translation>
    </message>
    <message>
        <source>端口 %1 无法打开: %2：%3</source>
        <translation>Port %1 does not open: %2: %3</translation>
    </message>
    <message>
        <source>端口 %1 断开: %2：%3</source>
        <translation>Port %1 disconnected: %2: %3</translation>
    </message>
    <message>
        <source>端口 %1 收到的数据超过输入队列的 %2 字节，多出的已丢弃: %3</source>
        <translation>Port %1 received more than its %2-byte input queue holds; the rest was dropped: %3</translation>
    </message>
    <message>
        <source>%1 第 %2 行: %3——这一行不算</source>
        <translation>%1 line %2: %3; the line is ignored</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>不可用！</source>
        <translation>Not available!</translation>
    </message>
    <message>
        <source>确定要退出应用程序吗？</source>
        <translation>Do you really want to quit?</translation>
    </message>
    <message>
        <source>双击清空显示 , 可拉长或宽</source>
        <translation>Double-click to clear; drag the edges to resize</translation>
    </message>
</context>
<context>
    <name>ParameterPanel</name>
    <message>
        <source>已复位所有设置值！</source>
        <translation>All settings have been reset!</translation>
    </message>
    <message>
        <source>不可用！</source>
        <translation>Not available!</translation>
    </message>
</context>
<context>
    <name>ProfileFile</name>
    <message>
        <source>这不是一个普通文件</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>文件太大，不是配置文件</source>
        <translation>the file is far too large to be a configuration file</translation>
    </message>
</context>
<context>
    <name>Service</name>
    <message>
        <source>The request did not arrive in time. Send it whole, at once.</source>
        <translation>The request did not arrive in time. Send it whole, at once.</translation>
    </message>
    <message>
        <source>The request&apos;s headers are larger than 16 KiB.</source>
        <translation>The request&apos;s headers are larger than 16 KiB.</translation>
    </message>
    <message>
        <source>The request is malformed.</source>
        <translation>The request is malformed.</translation>
    </message>
    <message>
        <source>Only HTTP/1.1 is spoken here.</source>
        <translation>Only HTTP/1.1 is spoken here.</translation>
    </message>
    <message>
        <source>The request has no Host header.</source>
        <translation>The request has no Host header.</translation>
    </message>
    <message>
        <source>Send the body with a Content-Length; chunked transfer is not accepted.</source>
        <translation>Send the body with a Content-Length; chunked transfer is not accepted.</translation>
    </message>
    <message>
        <source>The body is larger than %1 KiB.</source>
        <translation>The body is larger than %1 KiB.</translation>
    </message>
    <message>
        <source>The path holds a character or a segment that is not allowed.</source>
        <translation>The path holds a character or a segment that is not allowed.</translation>
    </message>
    <message>
        <source>Requests from another site&apos;s page are not accepted.</source>
        <translation>Requests from another site&apos;s page are not accepted.</translation>
    </message>
    <message>
        <source>Too many wrong tokens came from this address. Try again in a minute.</source>
        <translation>Too many wrong tokens came from this address. Try again in a minute.</translation>
    </message>
    <message>
        <source>A token is needed: send it as &quot;Authorization: Bearer TOKEN&quot;.</source>
        <translation>A token is needed: send it as &quot;Authorization: Bearer TOKEN&quot;.</translation>
    </message>
    <message>
        <source>There is nothing at this address.</source>
        <translation>There is nothing at this address.</translation>
    </message>
    <message>
        <source>Only WebSocket version 13 is spoken here.</source>
        <translation>Only WebSocket version 13 is spoken here.</translation>
    </message>
    <message>
        <source>No token arrived in time; send it as the first message.</source>
        <translation>No token arrived in time; send it as the first message.</translation>
    </message>
    <message>
        <source>Without tokens the service answers only at 127.0.0.1 or localhost; open it at one of these.</source>
        <translation>Without tokens the service answers only at 127.0.0.1 or localhost; open it at one of these.</translation>
    </message>
    <message>
        <source>The token is not valid. Check it, or ask for a new one.</source>
        <translation>The token is not valid. Check it, or ask for a new one.</translation>
    </message>
    <message>
        <source>Holds every QRM-460 of a venue and answers over HTTP and WebSocket.</source>
        <translation>Holds every QRM-460 of a venue and answers over HTTP and WebSocket.</translation>
    </message>
    <message>
        <source>The rooms file (default %1).</source>
        <translation>The rooms file (default %1).</translation>
    </message>
    <message>
        <source>Address and port to serve (default 127.0.0.1:8460).</source>
        <translation>Address and port to serve (default 127.0.0.1:8460).</translation>
    </message>
    <message>
        <source>The tokens file (default %1).</source>
        <translation>The tokens file (default %1).</translation>
    </message>
    <message>
        <source>Add a new token of ROLE (staff or technician) and print it.</source>
        <translation>Add a new token of ROLE (staff or technician) and print it.</translation>
    </message>
    <message>
        <source>TLS certificate (PEM).</source>
        <translation>TLS certificate (PEM).</translation>
    </message>
    <message>
        <source>TLS private key (PEM).</source>
        <translation>TLS private key (PEM).</translation>
    </message>
    <message>
        <source>Language of the journal (en, zh).</source>
        <translation>Language of the journal (en, zh).</translation>
    </message>
    <message>
        <source>; run qrm460d --help to see the options.</source>
        <translation>; run qrm460d --help to see the options.</translation>
    </message>
    <message>
        <source>qrm460d takes no arguments but options, not &quot;%1&quot;; run qrm460d --help to see them.</source>
        <translation>qrm460d takes no arguments but options, not &quot;%1&quot;; run qrm460d --help to see them.</translation>
    </message>
    <message>
        <source>no role &quot;%1&quot;; the roles are staff and technician</source>
        <translation>no role &quot;%1&quot;; the roles are staff and technician</translation>
    </message>
    <message>
        <source>cannot add a token to %1: %2</source>
        <translation>cannot add a token to %1: %2</translation>
    </message>
    <message>
        <source>A %1 token was added to %2. It is shown once, here; give it to whoever signs in with it:</source>
        <translation>A %1 token was added to %2. It is shown once, here; give it to whoever signs in with it:</translation>
    </message>
    <message>
        <source>--listen takes ADDR:PORT, such as 127.0.0.1:8460 or 0.0.0.0:8460, not &quot;%1&quot;</source>
        <translation>--listen takes ADDR:PORT, such as 127.0.0.1:8460 or 0.0.0.0:8460, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--passthrough takes a TCP port from 1 to 65535, not &quot;%1&quot;</source>
        <translation>--passthrough takes a TCP port from 1 to 65535, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--cert and --key go together</source>
        <translation>--cert and --key go together</translation>
    </message>
    <message>
        <source>serving %1 needs a tokens file, and %2 does not exist; create it with &apos;qrm460d --add-token technician&apos;</source>
        <translation>serving %1 needs a tokens file, and %2 does not exist; create it with &apos;qrm460d --add-token technician&apos;</translation>
    </message>
    <message>
        <source>the tokens file %1 is refused: %2</source>
        <translation>the tokens file %1 is refused: %2</translation>
    </message>
    <message>
        <source>cannot serve %1:%2: %3</source>
        <translation>cannot serve %1:%2: %3</translation>
    </message>
    <message>
        <source>serving %1 rooms on %2:%3%4</source>
        <translation>serving %1 rooms on %2:%3%4</translation>
    </message>
    <message>
        <source> (tokens required)</source>
        <translation> (tokens required)</translation>
    </message>
    <message>
        <source>the rooms file was not read again: %1</source>
        <translation>the rooms file was not read again: %1</translation>
    </message>
    <message>
        <source>the rooms file was read again: %1 rooms</source>
        <translation>the rooms file was read again: %1 rooms</translation>
    </message>
    <message>
        <source>there is no such resource</source>
        <translation>there is no such resource</translation>
    </message>
    <message>
        <source>there is no room of that name</source>
        <translation>there is no room of that name</translation>
    </message>
    <message>
        <source>a read or an upload of this room is running; try again when it has ended</source>
        <translation>a read or an upload of this room is running; try again when it has ended</translation>
    </message>
    <message>
        <source>a client holds this room&apos;s raw port; try again when it has left</source>
        <translation>a client holds this room&apos;s raw port; try again when it has left</translation>
    </message>
    <message>
        <source>the room&apos;s unit is not connected; check its power, cable and network</source>
        <translation>the room&apos;s unit is not connected; check its power, cable and network</translation>
    </message>
    <message>
        <source>the unit stopped answering; check its power and cable, then try again</source>
        <translation>the unit stopped answering; check its power and cable, then try again</translation>
    </message>
    <message>
        <source>your role may not do this; ask a technician</source>
        <translation>your role may not do this; ask a technician</translation>
    </message>
    <message>
        <source>this is not a QRM-460 configuration file</source>
        <translation>this is not a QRM-460 configuration file</translation>
    </message>
    <message>
        <source>the file holds a value its setting cannot take</source>
        <translation>the file holds a value its setting cannot take</translation>
    </message>
    <message>
        <source>the body must be one JSON object of setting names and values</source>
        <translation>the body must be one JSON object of setting names and values</translation>
    </message>
    <message>
        <source>a setting is named twice</source>
        <translation>a setting is named twice</translation>
    </message>
    <message>
        <source>there is no setting of this name; GET /api/v1/settings lists them</source>
        <translation>there is no setting of this name; GET /api/v1/settings lists them</translation>
    </message>
    <message>
        <source>your role may not change this setting; ask a technician</source>
        <translation>your role may not change this setting; ask a technician</translation>
    </message>
    <message>
        <source>this setting reaches the unit only with an upload of all settings (PUT …/config)</source>
        <translation>this setting reaches the unit only with an upload of all settings (PUT …/config)</translation>
    </message>
    <message>
        <source>the setting does not take this value</source>
        <translation>the setting does not take this value</translation>
    </message>
    <message>
        <source>the unit refused the music key and keeps its own</source>
        <translation>the unit refused the music key and keeps its own</translation>
    </message>
    <message>
        <source>group or others may read or write it (mode %1); it must be 0600 or stricter</source>
        <translation>group or others may read or write it (mode %1); it must be 0600 or stricter</translation>
    </message>
    <message>
        <source>cannot examine it: %1</source>
        <translation>cannot examine it: %1</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>cannot open it: %1</source>
        <translation>cannot open it: %1</translation>
    </message>
    <message>
        <source>larger than 1 MiB: not a tokens file</source>
        <translation>larger than 1 MiB: not a tokens file</translation>
    </message>
    <message>
        <source>cannot read it: %1</source>
        <translation>cannot read it: %1</translation>
    </message>
    <message>
        <source>line %1 is not &quot;staff HASH&quot; or &quot;technician HASH&quot; with HASH the 64 hex digits of a token&apos;s SHA-256</source>
        <translation>line %1 is not &quot;staff HASH&quot; or &quot;technician HASH&quot; with HASH the 64 hex digits of a token&apos;s SHA-256</translation>
    </message>
    <message>
        <source>holds no token</source>
        <translation>holds no token</translation>
    </message>
    <message>
        <source>cannot create the folder</source>
        <translation>cannot create the folder</translation>
    </message>
    <message>
        <source>cannot write it: %1</source>
        <translation>cannot write it: %1</translation>
    </message>
    <message>
        <source>the address is in use by another program</source>
        <translation>the address is in use by another program</translation>
    </message>
    <message>
        <source>cannot listen on %1: %2</source>
        <translation>cannot listen on %1: %2</translation>
    </message>
    <message>
        <source>TLS needs both a certificate file and a key file</source>
        <translation>TLS needs both a certificate file and a key file</translation>
    </message>
    <message>
        <source>TLS is not available: Qt&apos;s OpenSSL backend did not load</source>
        <translation>TLS is not available: Qt&apos;s OpenSSL backend did not load</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>the certificate file %1 holds no certificate (PEM or DER)</source>
        <translation>the certificate file %1 holds no certificate (PEM or DER)</translation>
    </message>
    <message>
        <source>the key file %1 holds no private key in PEM (RSA, EC or DSA) without a passphrase</source>
        <translation>the key file %1 holds no private key in PEM (RSA, EC or DSA) without a passphrase</translation>
    </message>
    <message>
        <source>This address does not take this method; the Allow header names the ones it takes.</source>
        <translation>This address does not take this method; the Allow header names the ones it takes.</translation>
    </message>
    <message>
        <source>%1: the room &quot;%2&quot; asks for the raw port %3, but the service opens raw ports only with --passthrough PORT0; add that option, or remove raw= from the file</source>
        <translation>%1: the room &quot;%2&quot; asks for the raw port %3, but the service opens raw ports only with --passthrough PORT0; add that option, or remove raw= from the file</translation>
    </message>
    <message>
        <source>Give each room a raw TCP port for a panel: its raw=PORT in the rooms file, or the next free one from PORT0.</source>
        <translation>Give each room a raw TCP port for a panel: its raw=PORT in the rooms file, or the next free one from PORT0.</translation>
    </message>
    <message>
        <source>Address of the raw ports (default 127.0.0.1, whatever --listen says).</source>
        <translation>Address of the raw ports (default 127.0.0.1, whatever --listen says).</translation>
    </message>
    <message>
        <source>Client networks the raw ports serve besides this machine; needed for an ADDR that is not loopback.</source>
        <translation>Client networks the raw ports serve besides this machine; needed for an ADDR that is not loopback.</translation>
    </message>
    <message>
        <source>Close a raw port&apos;s client after SECONDS without traffic (default 300).</source>
        <translation>Close a raw port&apos;s client after SECONDS without traffic (default 300).</translation>
    </message>
    <message>
        <source>Connections one client address may hold at once (default 256).</source>
        <translation>Connections one client address may hold at once (default 256).</translation>
    </message>
    <message>
        <source>--passthrough-listen, --passthrough-allow and --passthrough-idle go with --passthrough PORT0</source>
        <translation>--passthrough-listen, --passthrough-allow and --passthrough-idle go with --passthrough PORT0</translation>
    </message>
    <message>
        <source>--passthrough-listen takes an address of this machine, such as 127.0.0.1, not &quot;%1&quot;</source>
        <translation>--passthrough-listen takes an address of this machine, such as 127.0.0.1, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--passthrough-allow takes networks as CIDR, such as 10.0.4.0/24,192.168.1.7, not &quot;%1&quot;</source>
        <translation>--passthrough-allow takes networks as CIDR, such as 10.0.4.0/24,192.168.1.7, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the raw ports ask for no token, and on %1 anyone who reaches that address could drive every unit; name the client networks allowed with --passthrough-allow CIDR[,CIDR…], or keep them on 127.0.0.1 and reach them through an SSH tunnel</source>
        <translation>the raw ports ask for no token, and on %1 anyone who reaches that address could drive every unit; name the client networks allowed with --passthrough-allow CIDR[,CIDR…], or keep them on 127.0.0.1 and reach them through an SSH tunnel</translation>
    </message>
    <message>
        <source>--passthrough-idle takes seconds from 1 to 86400, not &quot;%1&quot;</source>
        <translation>--passthrough-idle takes seconds from 1 to 86400, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--max-per-address takes a number of connections from 1 up, not &quot;%1&quot;</source>
        <translation>--max-per-address takes a number of connections from 1 up, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>warning: %1 is served without TLS, so tokens cross the network in clear text and anyone on it can read them; give a certificate with --cert and --key</source>
        <translation>warning: %1 is served without TLS, so tokens cross the network in clear text and anyone on it can read them; give a certificate with --cert and --key</translation>
    </message>
    <message>
        <source>the tokens file %1 was not read again: %2; the tokens go on as they were</source>
        <translation>the tokens file %1 was not read again: %2; the tokens go on as they were</translation>
    </message>
    <message>
        <source>the tokens file %1 was read again; live sessions of withdrawn tokens closed: %2</source>
        <translation>the tokens file %1 was read again; live sessions of withdrawn tokens closed: %2</translation>
    </message>
    <message>
        <source>the rooms file was not read again: %1 lists no room now, and every room would be removed; the %2 rooms go on as they were. To remove them all, stop the service and start it with the empty file</source>
        <translation>the rooms file was not read again: %1 lists no room now, and every room would be removed; the %2 rooms go on as they were. To remove them all, stop the service and start it with the empty file</translation>
    </message>
    <message>
        <source>%1: no raw port is left from %2 up; give the room one with raw=PORT in the rooms file</source>
        <translation>%1: no raw port is left from %2 up; give the room one with raw=PORT in the rooms file</translation>
    </message>
    <message>
        <source>raw ports on %1: %2</source>
        <translation>raw ports on %1: %2</translation>
    </message>
    <message>
        <source>none, no room is listed</source>
        <translation>none, no room is listed</translation>
    </message>
    <message>
        <source>%1: the raw port %2 cannot be opened: %3; give the room another one with raw=PORT in the rooms file</source>
        <translation>%1: the raw port %2 cannot be opened: %3; give the room another one with raw=PORT in the rooms file</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: its address is not in --passthrough-allow</source>
        <translation>%1: %2 was closed on the raw port %3: its address is not in --passthrough-allow</translation>
    </message>
    <message>
        <source>%1: %2 was turned away from the raw port %3: %4 holds it</source>
        <translation>%1: %2 was turned away from the raw port %3: %4 holds it</translation>
    </message>
    <message>
        <source>%1: %2 was turned away from the raw port %3: the unit is not connected</source>
        <translation>%1: %2 was turned away from the raw port %3: the unit is not connected</translation>
    </message>
    <message>
        <source>%1: %2 holds the line through the raw port %3</source>
        <translation>%1: %2 holds the line through the raw port %3</translation>
    </message>
    <message>
        <source>%1: %2 left the raw port %3</source>
        <translation>%1: %2 left the raw port %3</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3 after %4 s without traffic</source>
        <translation>%1: %2 was closed on the raw port %3 after %4 s without traffic</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: a technician at %4 released the room</source>
        <translation>%1: %2 was closed on the raw port %3: a technician at %4 released the room</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: its first byte starts no frame of the unit; nothing was sent</source>
        <translation>%1: %2 was closed on the raw port %3: its first byte starts no frame of the unit; nothing was sent</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: the unit&apos;s link was lost</source>
        <translation>%1: %2 was closed on the raw port %3: the unit&apos;s link was lost</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: the room left the rooms file or moved to another unit</source>
        <translation>%1: %2 was closed on the raw port %3: the room left the rooms file or moved to another unit</translation>
    </message>
    <message>
        <source>; the unit&apos;s settings are read again</source>
        <translation>; the unit&apos;s settings are read again</translation>
    </message>
    <message numerus="yes">
        <source>raw ports: %n more line(s) about clients from %1 were left out in the last minute</source>
        <translation>
            <numerusform>raw ports: %n more line about clients from %1 was left out in the last minute</numerusform>
            <numerusform>raw ports: %n more lines about clients from %1 were left out in the last minute</numerusform>
        </translation>
    </message>
    <message>
        <source>too many changes wait for this room; try again in a moment</source>
        <translation>too many changes wait for this room; try again in a moment</translation>
    </message>
    <message>
        <source>the room was removed from the rooms file while this ran; what it had not sent yet was not sent</source>
        <translation>the room was removed from the rooms file while this ran; what it had not sent yet was not sent</translation>
    </message>
    <message>
        <source>%1: the rooms &quot;%2&quot; and &quot;%3&quot; both ask for the raw port %4; give each room a port of its own</source>
        <translation>%1: the rooms &quot;%2&quot; and &quot;%3&quot; both ask for the raw port %4; give each room a port of its own</translation>
    </message>
    <message>
        <source>no client holds this room&apos;s raw port; there is nothing to release</source>
        <translation>no client holds this room&apos;s raw port; there is nothing to release</translation>
    </message>
    <message>
        <source>%1: the room &quot;%2&quot; is named twice; give each room a name of its own</source>
        <translation>%1: the room &quot;%2&quot; is named twice; give each room a name of its own</translation>
    </message>
    <message>
        <source>%1: %2 is listed twice; list each unit once</source>
        <translation>%1: %2 is listed twice; list each unit once</translation>
    </message>
    <message>
        <source>%1: removed from the rooms file; %2 was cut off before the unit took anything of it</source>
        <translation>%1: removed from the rooms file; %2 was cut off before the unit took anything of it</translation>
    </message>
    <message>
        <source>%1: removed from the rooms file; %2 was cut off after the unit took %3</source>
        <translation>%1: removed from the rooms file; %2 was cut off after the unit took %3</translation>
    </message>
</context>
<context>
    <name>Sim</name>
    <message>
        <source>
Run qrm460-sim --help to see the options.</source>
        <translation>
Run qrm460-sim --help to see the options.</translation>
    </message>
    <message>
        <source>cannot set up the handling of Ctrl-C; the link would stay behind, so the simulator does not start. Try again.</source>
        <translation>cannot set up the handling of Ctrl-C; the link would stay behind, so the simulator does not start. Try again.</translation>
    </message>
    <message>
        <source>; give a file the panel saved.</source>
        <translation>; give a file the panel saved.</translation>
    </message>
    <message>
        <source>; the simulated unit stopped. Start it again.</source>
        <translation>; the simulated unit stopped. Start it again.</translation>
    </message>
    <message>
        <source>; the unit&apos;s settings were not saved.</source>
        <translation>; the unit&apos;s settings were not saved.</translation>
    </message>
    <message>
        <source>cannot create %1: %2; check that the port directory is yours and writable</source>
        <translation>cannot create %1: %2; check that the port directory is yours and writable</translation>
    </message>
    <message>
        <source>port %1 is taken by %2, which is not a link; remove it or pick another port with --port</source>
        <translation>port %1 is taken by %2, which is not a link; remove it or pick another port with --port</translation>
    </message>
    <message>
        <source>port %1 is in use by %2; stop that simulator or pick another port with --port</source>
        <translation>port %1 is in use by %2; stop that simulator or pick another port with --port</translation>
    </message>
    <message>
        <source>cannot remove the stale link %1: %2; remove it by hand</source>
        <translation>cannot remove the stale link %1: %2; remove it by hand</translation>
    </message>
    <message>
        <source>port %1 keeps changing under us (%2); stop whatever else creates it and try again</source>
        <translation>port %1 keeps changing under us (%2); stop whatever else creates it and try again</translation>
    </message>
    <message>
        <source>cannot create a pseudo-terminal for the unit (%1); check that /dev/ptmx is usable and that the limit of open files is not reached</source>
        <translation>cannot create a pseudo-terminal for the unit (%1); check that /dev/ptmx is usable and that the limit of open files is not reached</translation>
    </message>
    <message>
        <source>the pseudo-terminal was closed</source>
        <translation>the pseudo-terminal was closed</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>unexpected argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>%1 needs a file name</source>
        <translation>%1 needs a file name</translation>
    </message>
    <message>
        <source>--dump: the folder of %1 does not exist; create it or name another file.</source>
        <translation>--dump: the folder of %1 does not exist; create it or name another file.</translation>
    </message>
    <message>
        <source>port %1: %2 -&gt; %3</source>
        <translation>port %1: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>qrm460-sim: unit (model %1) on %2; Ctrl-C stops it</source>
        <translation>qrm460-sim: unit (model %1) on %2; Ctrl-C stops it</translation>
    </message>
    <message>
        <source>cannot open the unit&apos;s terminal %1: %2</source>
        <translation>cannot open the unit&apos;s terminal %1: %2</translation>
    </message>
    <message>
        <source>cannot listen on %1 port %2: %3; pick another port (0 picks a free one)</source>
        <translation>cannot listen on %1 port %2: %3; pick another port (0 picks a free one)</translation>
    </message>
    <message>
        <source>--%1 needs a whole number of 0 or more, not &quot;%2&quot;</source>
        <translation>--%1 needs a whole number of 0 or more, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 needs a TCP port number from 0 to 65535, not &quot;%2&quot;</source>
        <translation>%1 needs a TCP port number from 0 to 65535, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>give one of --tcp and --rfc2217, once</source>
        <translation>give one of --tcp and --rfc2217, once</translation>
    </message>
    <message>
        <source>--listen needs an IP address such as 127.0.0.1, not &quot;%1&quot;</source>
        <translation>--listen needs an IP address such as 127.0.0.1, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--port needs a number from 1 to 12, not &quot;%1&quot;</source>
        <translation>--port needs a number from 1 to 12, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--model needs one byte in hexadecimal, such as 6E, not &quot;%1&quot;</source>
        <translation>--model needs one byte in hexadecimal, such as 6E, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--fe-every needs a number of seconds from 0.01 to 86400, not &quot;%1&quot;</source>
        <translation>--fe-every needs a number of seconds from 0.01 to 86400, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--port puts the unit in the port directory, --tcp and --rfc2217 on the network; give one of them</source>
        <translation>--port puts the unit in the port directory, --tcp and --rfc2217 on the network; give one of them</translation>
    </message>
    <message>
        <source>--listen goes with --tcp or --rfc2217</source>
        <translation>--listen goes with --tcp or --rfc2217</translation>
    </message>
    <message>
        <source>the port directory %1 cannot be used: %2</source>
        <translation>the port directory %1 cannot be used: %2</translation>
    </message>
    <message>
        <source>--state: there is no file %1</source>
        <translation>--state: there is no file %1</translation>
    </message>
    <message>
        <source>--state: %1 is not a QRM-460 configuration file (its &quot;Type&quot; is not &quot;QRM-460&quot;)</source>
        <translation>--state: %1 is not a QRM-460 configuration file (its &quot;Type&quot; is not &quot;QRM-460&quot;)</translation>
    </message>
    <message>
        <source>--state: %1 holds a value the unit cannot take under &quot;%2&quot;</source>
        <translation>--state: %1 holds a value the unit cannot take under &quot;%2&quot;</translation>
    </message>
    <message>
        <source>--state: cannot read %1: %2</source>
        <translation>--state: cannot read %1: %2</translation>
    </message>
    <message>
        <source>--dump: cannot write %1: %2</source>
        <translation>--dump: cannot write %1: %2</translation>
    </message>
    <message>
        <source>another program listens on it</source>
        <translation>another program listens on it</translation>
    </message>
    <message>
        <source>this user may not listen on it (ports below 1024 need root)</source>
        <translation>this user may not listen on it (ports below 1024 need root)</translation>
    </message>
    <message>
        <source>--answer-delay needs a number of milliseconds from 0 to 60000, not &quot;%1&quot;</source>
        <translation>--answer-delay needs a number of milliseconds from 0 to 60000, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>qrm460-sim: units 1 to %1 (model %2) on %3 to %4; Ctrl-C stops them</source>
        <translation>qrm460-sim: units 1 to %1 (model %2) on %3 to %4; Ctrl-C stops them</translation>
    </message>
    <message>
        <source>Usage: qrm460-sim [options]
Stands in for a QRM-460 effect processor on a pseudo-terminal, linked as com&lt;N&gt;
in the port directory, so the panel finds it on port N. Ctrl-C stops it and
removes the link.

Options:
  --port N            port number 1 to 12 (default 1); refused while another
                      unit holds it
  --tcp PORT          listen on TCP port PORT instead (raw: the line&apos;s bytes, as
                      ser2net&apos;s tcp accepter gives them); 0 picks a free port,
                      printed at start
  --rfc2217 PORT      the same, as Telnet with the COM-port option (RFC 2217)
  --listen ADDR       the address to listen on with --tcp or --rfc2217
                      (default 127.0.0.1)
  --units N           with --tcp or --rfc2217: N units (1 to 1000) in this one
                      process, each with its own settings, on ports PORT to
                      PORT+N-1 (with 0, free ports); prints &quot;unit K: PORT&quot; for
                      each; the fault options apply to every unit
  --model HEX         byte answered to the identification request (default 6E)
  --no-pace           answer at once instead of 7 byte-times (7.29 ms) after
                      each request
  --answer-delay MS   send every answer MS milliseconds later still (0 to
                      60000; a slow link)
  --silent-after N    answer N request frames, then nothing at all (a unit that
                      hangs)
  --no-echo-after N   echo N keep-alive bytes, then none
  --refuse-key        answer music key writes with 00 (key refused)
  --ignore-write N    acknowledge the N-th write request (1 the first) as usual
                      but keep the old value (a unit that loses a write)
  --fe-every SECONDS  send the key-reset byte FE every SECONDS seconds
  --log               print each request and answer in hexadecimal with a time
                      stamp
  --log-monotonic     the same, stamped with the system&apos;s monotonic clock in
                      seconds to the microsecond (to line up with other
                      programs&apos; timings)
  --state FILE        start from the settings of a configuration file saved by
                      the panel
  --dump FILE         write the unit&apos;s settings to a configuration file when it
                      stops
  -h, --help          show this help
</source>
        <translation>Usage: qrm460-sim [options]
Stands in for a QRM-460 effect processor on a pseudo-terminal, linked as com&lt;N&gt;
in the port directory, so the panel finds it on port N. Ctrl-C stops it and
removes the link.

Options:
  --port N            port number 1 to 12 (default 1); refused while another
                      unit holds it
  --tcp PORT          listen on TCP port PORT instead (raw: the line&apos;s bytes, as
                      ser2net&apos;s tcp accepter gives them); 0 picks a free port,
                      printed at start
  --rfc2217 PORT      the same, as Telnet with the COM-port option (RFC 2217)
  --listen ADDR       the address to listen on with --tcp or --rfc2217
                      (default 127.0.0.1)
  --units N           with --tcp or --rfc2217: N units (1 to 1000) in this one
                      process, each with its own settings, on ports PORT to
                      PORT+N-1 (with 0, free ports); prints &quot;unit K: PORT&quot; for
                      each; the fault options apply to every unit
  --model HEX         byte answered to the identification request (default 6E)
  --no-pace           answer at once instead of 7 byte-times (7.29 ms) after
                      each request
  --answer-delay MS   send every answer MS milliseconds later still (0 to
                      60000; a slow link)
  --silent-after N    answer N request frames, then nothing at all (a unit that
                      hangs)
  --no-echo-after N   echo N keep-alive bytes, then none
  --refuse-key        answer music key writes with 00 (key refused)
  --ignore-write N    acknowledge the N-th write request (1 the first) as usual
                      but keep the old value (a unit that loses a write)
  --fe-every SECONDS  send the key-reset byte FE every SECONDS seconds
  --log               print each request and answer in hexadecimal with a time
                      stamp
  --log-monotonic     the same, stamped with the system&apos;s monotonic clock in
                      seconds to the microsecond (to line up with other
                      programs&apos; timings)
  --state FILE        start from the settings of a configuration file saved by
                      the panel
  --dump FILE         write the unit&apos;s settings to a configuration file when it
                      stops
  -h, --help          show this help
</translation>
    </message>
    <message>
        <source>--units needs a number from 1 to %1, not &quot;%2&quot;</source>
        <translation>--units needs a number from 1 to %1, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>--ignore-write needs a whole number of 1 or more (1 is the first write), not &quot;%1&quot;</source>
        <translation>--ignore-write needs a whole number of 1 or more (1 is the first write), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--units needs --tcp or --rfc2217: a port of the port directory holds one unit; give --tcp PORT (0 for free ports) to serve several</source>
        <translation>--units needs --tcp or --rfc2217: a port of the port directory holds one unit; give --tcp PORT (0 for free ports) to serve several</translation>
    </message>
    <message>
        <source>--dump writes one unit&apos;s settings and cannot go with --units; start a simulator of its own for the unit to dump</source>
        <translation>--dump writes one unit&apos;s settings and cannot go with --units; start a simulator of its own for the unit to dump</translation>
    </message>
    <message>
        <source>--units %1 from port %2 would pass port 65535; give a lower port, or 0 for free ports</source>
        <translation>--units %1 from port %2 would pass port 65535; give a lower port, or 0 for free ports</translation>
    </message>
</context>
<context>
    <name>StartupCheck</name>
    <message>
        <source>应用程序检测到您的电脑的当前DPI设置为120或其它值（正常情况下是96DPI），本程序在非96DPI下显示可能不正常，因此建议将系统DPI更改为96DPI。</source>
        <translation>The application found that your computer is set to 120 DPI or another value (normally it is 96 DPI). This program may not display correctly at other than 96 DPI, so please change the system setting to 96 DPI.</translation>
    </message>
    <message>
        <source>XP系统请按下面方法更改： 在“桌面”上点击右键，选择“属性”，在“设置”选项卡上点“高级”，然后在“常规”选项卡上将DPI设置改为“正常尺寸（96DPI）”，重新启动电脑即可</source>
        <translation>On Windows XP: right-click the desktop, choose &quot;Properties&quot;, click &quot;Advanced&quot; on the &quot;Settings&quot; tab, set the DPI setting on the &quot;General&quot; tab to &quot;Normal size (96 DPI)&quot;, then restart the computer.</translation>
    </message>
    <message>
        <source>Vista系统请按下面方法更改： 在“桌面”上点击右键，选择“个性化”，在左边的任务项处点击“调整字体大小(DPI)”然后选择默认比例，重新启动电脑即可</source>
        <translation>On Windows Vista: right-click the desktop, choose &quot;Personalize&quot;, click &quot;Adjust font size (DPI)&quot; among the tasks on the left, choose the default scale, then restart the computer.</translation>
    </message>
    <message>
        <source>点击确定退出应用程序。</source>
        <translation>Click OK to quit the application.</translation>
    </message>
    <message>
        <source>您的电脑显示器分辨率太低,至少需要930*560才能正常显示本程序界面,按确定退出.</source>
        <translation>The resolution of your display is too low: this program needs at least 930*560 to show its window. Click OK to quit.</translation>
    </message>
</context>
<context>
    <name>SystemReason</name>
    <message>
        <source>没有访问权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>设备正忙，已被其他程序占用</source>
        <translation>the device is busy, in use by another program</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>这不是串口设备</source>
        <translation>it is not a serial device</translation>
    </message>
    <message>
        <source>这是一个文件夹，不是文件</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>路径中有一部分不是文件夹</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>the file name is too long</translation>
    </message>
    <message>
        <source>读写设备时出错</source>
        <translation>input/output error on the device</translation>
    </message>
    <message>
        <source>系统错误：%1</source>
        <translation>system error: %1</translation>
    </message>
</context>
<context>
    <name>TransferCommands</name>
    <message>
        <source>还没有连接到目标机。</source>
        <translation>Not connected to the unit yet.</translation>
    </message>
    <message>
        <source>从机器读数据时出错！</source>
        <translation>Error while reading data from the unit!</translation>
    </message>
</context>
<context>
    <name>Words</name>
    <message>
        <source>power-on minimum</source>
        <translation>power-on minimum</translation>
    </message>
    <message>
        <source>power-on maximum</source>
        <translation>power-on maximum</translation>
    </message>
    <message>
        <source>power-on mode</source>
        <translation>power-on mode</translation>
    </message>
    <message>
        <source>%1 master volume</source>
        <translation>%1 master volume</translation>
    </message>
    <message>
        <source>flat %1</source>
        <translation>flat %1</translation>
    </message>
    <message>
        <source>natural</source>
        <translation>natural</translation>
    </message>
    <message>
        <source>sharp %1</source>
        <translation>sharp %1</translation>
    </message>
    <message>
        <source>music key %1</source>
        <translation>music key %1</translation>
    </message>
    <message>
        <source>input %1</source>
        <translation>input %1</translation>
    </message>
    <message>
        <source>music preset</source>
        <translation>music preset</translation>
    </message>
    <message>
        <source>microphone preset</source>
        <translation>microphone preset</translation>
    </message>
    <message>
        <source>echo program</source>
        <translation>echo program</translation>
    </message>
    <message>
        <source>transfer progress</source>
        <translation>transfer progress</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>qrm460-panel: --port needs a port number from 1 to 12, a device path, tcp://HOST:PORT or rfc2217://HOST:PORT (%1)
</source>
        <translation>qrm460-panel: --port needs a port number from 1 to 12, a device path, tcp://HOST:PORT or rfc2217://HOST:PORT (%1)
</translation>
    </message>
    <message>
        <source>none given</source>
        <translation>none given</translation>
    </message>
    <message>
        <source>用法：qrm460-panel [--port 端口] [--lang zh|en]
QRM-460 卡拉OK效果器的控制面板：自动找到效果器，显示它的设置，
每一项改动都立即发送给它。

选项：
  --port 端口    只在这一个端口上找效果器：1 到 12 的端口号、设备路径、
                 tcp://主机:端口 或 rfc2217://主机:端口
  --lang zh|en   用中文或英文显示（默认用系统的语言）
  -h, --help     显示本帮助后退出
  --version      显示版本后退出
</source>
        <translation>Usage: qrm460-panel [--port PORT] [--lang zh|en]
The control panel of a QRM-460 karaoke effect processor: finds the unit, shows
its settings and sends every change to it at once.

Options:
  --port PORT    look for the unit on this port alone: a number from 1 to 12,
                 a device path, tcp://HOST:PORT or rfc2217://HOST:PORT
  --lang zh|en   show the panel in Chinese or in English (by default in the
                 language of the locale)
  -h, --help     show this help and exit
  --version      show the version and exit
</translation>
    </message>
</context>
<context>
    <name>qrm::CommIndicator</name>
    <message>
        <source>通信指示器  双击清空显示  可拉长或宽</source>
        <translation>Communication log: double-click to clear, drag an edge to resize</translation>
    </message>
</context>
<context>
    <name>qrm::LogTextBox</name>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>全选(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>另存为(&amp;S)…</source>
        <translation>&amp;Save As…</translation>
    </message>
    <message>
        <source>保存通信记录</source>
        <translation>Save the communication log</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>无法保存通信记录到 %1：%2。请选择其他位置再试。</source>
        <translation>Cannot save the communication log to %1: %2. Choose another place and try again.</translation>
    </message>
</context>
<context>
    <name>qrm::service::RoomSession</name>
    <message>
        <source>%1: the unit did not echo the keep-alive byte; the link is dropped</source>
        <translation>%1: the unit did not echo the keep-alive byte; the link is dropped</translation>
    </message>
    <message>
        <source>%1: the port went away: %2</source>
        <translation>%1: the port went away: %2</translation>
    </message>
    <message>
        <source>%1: %2 does not answer as a QRM-460: %3</source>
        <translation>%1: %2 does not answer as a QRM-460: %3</translation>
    </message>
    <message>
        <source>the port cannot be set to 9600 baud 8N1</source>
        <translation>the port cannot be set to 9600 baud 8N1</translation>
    </message>
    <message>
        <source>it answers with model byte %1</source>
        <translation>it answers with model byte %1</translation>
    </message>
    <message>
        <source>no answer to the identification</source>
        <translation>no answer to the identification</translation>
    </message>
    <message>
        <source>%1: the read of all settings stopped: the unit did not answer</source>
        <translation>%1: the read of all settings stopped: the unit did not answer</translation>
    </message>
    <message>
        <source>%1: connected (%2)</source>
        <translation>%1: connected (%2)</translation>
    </message>
    <message>
        <source>%1: link lost (%2); trying again</source>
        <translation>%1: link lost (%2); trying again</translation>
    </message>
    <message>
        <source>%1: searching for the unit (%2)</source>
        <translation>%1: searching for the unit (%2)</translation>
    </message>
    <message>
        <source>%1: the unit answered values its settings cannot hold; they keep the values held before: %2</source>
        <translation>%1: the unit answered values its settings cannot hold; they keep the values held before: %2</translation>
    </message>
</context>
<context>
    <name>qrm::transfer::TransferCommands</name>
    <message>
        <source>无法读取配置文件 %1。
原因：%2
没有导入任何数据。请选择一个可以读取的配置文件。</source>
        <translation>Cannot read the configuration file %1.
Reason: %2
Nothing was imported. Choose a configuration file that can be read.</translation>
    </message>
    <message>
        <source>请换一个位置保存。</source>
        <translation>Save it somewhere else.</translation>
    </message>
    <message>
        <source>磁盘已满。</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>请删除不需要的文件腾出空间，或换一个磁盘保存。</source>
        <translation>Delete files you no longer need to make room, or save it on another disk.</translation>
    </message>
    <message>
        <source>文件超出了系统允许的大小。</source>
        <translation>The file would be larger than the system allows.</translation>
    </message>
    <message>
        <source>没有写入这个文件或文件夹的权限。</source>
        <translation>You have no permission to write this file or folder.</translation>
    </message>
    <message>
        <source>请换一个有写入权限的文件夹保存。</source>
        <translation>Save it in a folder you can write to.</translation>
    </message>
    <message>
        <source>这个磁盘是只读的。</source>
        <translation>This disk is read-only.</translation>
    </message>
    <message>
        <source>请换一个可以写入的磁盘保存。</source>
        <translation>Save it on a disk that can be written to.</translation>
    </message>
    <message>
        <source>文件夹不存在。</source>
        <translation>The folder does not exist.</translation>
    </message>
    <message>
        <source>请选择一个已有的文件夹。</source>
        <translation>Choose a folder that exists.</translation>
    </message>
    <message>
        <source>这个名字已被一个文件夹或特殊文件占用。</source>
        <translation>A folder or a special file already has this name.</translation>
    </message>
    <message>
        <source>请换一个文件名。</source>
        <translation>Choose another file name.</translation>
    </message>
    <message>
        <source>同名的文件不是配置文件。</source>
        <translation>The file of that name is not a configuration file.</translation>
    </message>
    <message>
        <source>文件名太长。</source>
        <translation>The file name is too long.</translation>
    </message>
    <message>
        <source>请换一个短一些的文件名或文件夹。</source>
        <translation>Choose a shorter file name or folder.</translation>
    </message>
    <message>
        <source>系统报告：%1。</source>
        <translation>The system reports: %1.</translation>
    </message>
    <message>
        <source>写入文件时出错。</source>
        <translation>The file could not be written.</translation>
    </message>
    <message>
        <source>配置文件 %1 没有保存。</source>
        <translation>The configuration file %1 was not saved.</translation>
    </message>
    <message>
        <source>原因：%1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>原有的文件没有改变。</source>
        <translation>The existing file was not changed.</translation>
    </message>
    <message>
        <source>无法读取配置文件 %1：%2</source>
        <translation>Cannot read the configuration file %1: %2</translation>
    </message>
    <message>
        <source>这个文件夹不允许在其中新建文件。</source>
        <translation>The folder does not allow new files in it.</translation>
    </message>
    <message>
        <source>请换一个普通的文件夹保存。</source>
        <translation>Please save in an ordinary folder instead.</translation>
    </message>
</context>
</TS>
