package qmtest;

import com.vendrel.gamekit.plugin.ApplilinkConnect;
import com.vendrel.gamekit.plugin.Bluetooth.BluetoothRapper;
import com.vendrel.gamekit.plugin.PushNotification;
import com.vendrel.gamekit.plugin.SchemeHelper.SchemeHelper;
import com.vendrel.gamekit.plugin.SmartBeatHelper;
import com.vendrel.gamekit.plugin.ViewContext.ViewContext;
import com.vendrel.gamekit.plugin.sns.SNSShare;

// Calls every native entry point from a Java thread of its own, as the shell does.
public final class Fire {
    public static void everyEntryPoint(final String scheme) throws InterruptedException {
        Thread t = new Thread(() -> {
            ViewContext.onCreate();
            Calls.add("isTitle " + ViewContext.isTitle());
            PushNotification.sendRegistrationIdToServer();
            SNSShare.showCallBack();
            SNSShare.shareCallBack();
            SchemeHelper.setScheme(scheme);
            Calls.add("getApiKey " + SmartBeatHelper.getApiKey());
            BluetoothRapper.onStartServer();
            BluetoothRapper.onDeviceFound("ピクセル", "AA:BB:CC");
            BluetoothRapper.onFinishSerch();
            ApplilinkConnect.onRecommendClose();
        });
        t.start();
        t.join();
    }
}
